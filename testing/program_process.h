#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/built_programs.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"

namespace kelvora {

/// What ProgramProcess is given for the environment to say: the test's own, as it stands in the
/// child when the program starts (so that what `inChild` sets there counts).
struct OwnEnvironment {};
inline constexpr OwnEnvironment ownEnvironment{};

/// A built program (kelvora, kelvora-command, kelvora-list) run headless in a folder, in a child
/// process (testing/child_process.h): its standard input a pipe the test types into, its standard
/// output and error kept in files (neither is a terminal). The one way the tests start one but
/// on a pseudo-terminal (tests/e2e/terminal_session.h).
class ProgramProcess {
  public:
    /// Starts the program in `folder` with `arguments` after its name and `environment`
    /// ("NAME=value" entries) as its whole environment; `inChild` runs in the child just before
    /// the program starts. `program` is the program to run, the build's own kelvora by default.
    ProgramProcess(const std::filesystem::path& folder, const std::vector<std::string>& environment,
                   const std::function<void()>& inChild = {},
                   const std::vector<std::string>& arguments = {},
                   const std::string& program = programPath())
        : ProgramProcess(folder, &environment, inChild, arguments, program) {}
    /// The same with the test's own environment.
    ProgramProcess(const std::filesystem::path& folder, OwnEnvironment,
                   const std::function<void()>& inChild = {},
                   const std::vector<std::string>& arguments = {},
                   const std::string& program = programPath())
        : ProgramProcess(folder, nullptr, inChild, arguments, program) {}
    ~ProgramProcess() {
        endInput();
        ::unlink(outputName_);
        ::unlink(errorName_);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return child_.pid(); }

    /// Types `keys` (13 is Enter); whether all of them went in. A program that ends without
    /// reading them (a refused command line) leaves them unread: the write fails with EPIPE, and
    /// the SIGPIPE it raises is taken here instead of ending the test.
    bool type(std::string_view keys) {
        sigset_t brokenPipe;
        sigset_t before;
        ::sigemptyset(&brokenPipe);
        ::sigaddset(&brokenPipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
        const ssize_t written = ::write(input_, keys.data(), keys.size());
        const int error = errno;
        if (written < 0 && error == EPIPE) {
            const timespec now{};
            ::sigtimedwait(&brokenPipe, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (written == static_cast<ssize_t>(keys.size()))
            return true;
        errno = error;
        ::perror("ProgramProcess::type");
        return false;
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
        return child_.waitFor(limit).value_or(-1);
    }

    /// What it wrote to standard output and to standard error so far.
    std::string output() const { return readFile(outputName_); }
    std::string error() const { return readFile(errorName_); }

  private:
    /// Starts it with `environment` as its whole environment, or with its own when null.
    ProgramProcess(const std::filesystem::path& folder, const std::vector<std::string>* environment,
                   const std::function<void()>& inChild, const std::vector<std::string>& arguments,
                   const std::string& program)
        : output_(::mkstemp(outputName_)),
          error_(::mkstemp(errorName_)),
          input_(openInput()),
          child_([&](int) {
              // Everything the exec needs is made first: `inChild` may leave no memory to make
              // it with (a limit of the address space).
              std::vector<char*> envp;
              std::vector<std::string> entries =
                  environment ? *environment : std::vector<std::string>{};
              for (std::string& entry : entries)
                  envp.push_back(entry.data());
              envp.push_back(nullptr);
              std::string name = program;
              std::vector<std::string> words = arguments;
              std::vector<char*> argv{name.data()};
              for (std::string& word : words)
                  argv.push_back(word.data());
              argv.push_back(nullptr);
              ::dup2(inputEnds_[0], 0);
              ::dup2(output_, 1);
              ::dup2(error_, 2);
              if (::chdir(folder.c_str()) != 0)
                  return 126;
              if (inChild)
                  inChild();
              if (environment)
                  ::execve(name.c_str(), argv.data(), envp.data());
              else
                  ::execv(name.c_str(), argv.data());
              return 127;
          }) {
        ::close(inputEnds_[0]);
        ::close(output_);
        ::close(error_);
    }

    /// The pipe of the program's standard input: the end the test writes on, closed on exec so
    /// that the program's own children do not hold it open.
    int openInput() {
        if (::pipe(inputEnds_) != 0)
            return -1;
        ::fcntl(inputEnds_[1], F_SETFD, FD_CLOEXEC);
        return inputEnds_[1];
    }

    char outputName_[32] = "/tmp/kv-prog-out-XXXXXX";
    char errorName_[32] = "/tmp/kv-prog-err-XXXXXX";
    int inputEnds_[2] = {-1, -1};
    int output_;
    int error_;
    int input_;
    ChildProcess child_;
};

}  // namespace kelvora
