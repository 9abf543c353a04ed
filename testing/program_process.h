#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kelvora {

inline const char* programBinary() {
    return KELVORA_BINARY_DIR "/app/kelvora";
}

/// The built program run headless in a folder: its standard input a pipe the test types into,
/// its standard output and error kept in files (neither is a terminal).
class ProgramProcess {
  public:
    /// Starts the program in `folder` with `environment` ("NAME=value" entries) as its whole
    /// environment; `inChild` runs in the child just before the program starts. `program` is the
    /// program to run, the build's own by default.
    ProgramProcess(const std::filesystem::path& folder, const std::vector<std::string>& environment,
                   const std::function<void()>& inChild = {},
                   const std::string& program = programBinary()) {
        int input[2];
        if (::pipe(input) != 0)
            return;
        const int output = ::mkstemp(outputName_);
        const int error = ::mkstemp(errorName_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(input[0], 0);
            ::dup2(output, 1);
            ::dup2(error, 2);
            ::close(input[1]);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            if (inChild)
                inChild();
            std::vector<char*> envp;
            std::vector<std::string> entries = environment;
            for (std::string& entry : entries)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            ::execve(program.c_str(), argv, envp.data());
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output);
        ::close(error);
        input_ = input[1];
    }
    ~ProgramProcess() {
        endInput();
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::unlink(outputName_);
        ::unlink(errorName_);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }

    /// Types `keys` (13 is Enter).
    void type(std::string_view keys) {
        if (::write(input_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            ::perror("ProgramProcess::type");
    }
    /// Ends the input: the next read finds nothing.
    void endInput() {
        if (input_ >= 0)
            ::close(input_);
        input_ = -1;
    }

    /// Waits for the end, at most `limit`: the exit status, 128 + the signal that ended it, or
    /// -1 when it still runs.
    int wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (status_ < 0 && pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else if (std::chrono::steady_clock::now() >= deadline)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return status_;
    }

    /// What it wrote to standard output and to standard error so far.
    std::string output() const { return slurp(outputName_); }
    std::string error() const { return slurp(errorName_); }

  private:
    static std::string slurp(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    char outputName_[32] = "/tmp/kv-prog-out-XXXXXX";
    char errorName_[32] = "/tmp/kv-prog-err-XXXXXX";
    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
};

}  // namespace kelvora
