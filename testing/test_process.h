#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/command_reason.h"
#include "testing/built_programs.h"
#include "testing/program_process.h"

namespace kelvora {

/// What a finished run of the interpreter left.
struct ProcessResult {
    int status = -1;  ///< exit status, or 128 + signal
    std::string output;
    std::string error;
    /// What it told on the descriptor reasonDescriptorVariable named.
    std::string reason;
};

/// Runs the built interpreter as {path, "/C", text} in `directory` with standard input from
/// `input` (a path, /dev/null by default), the test's own environment (ProgramProcess with
/// ownEnvironment) and a reason pipe named in it, as the program gives it. `inChild` runs in the
/// child just before exec. `interpreter` is the program to run, the build's own by default.
inline ProcessResult runInterpreter(const std::filesystem::path& directory, const std::string& text,
                                    const std::string& input = "/dev/null",
                                    const std::function<void()>& inChild = {},
                                    const std::string& interpreter = interpreterProgramPath()) {
    int reasonEnds[2] = {-1, -1};
    if (::pipe2(reasonEnds, O_CLOEXEC) != 0)
        return {};
    const std::string inputPath = std::filesystem::absolute(input).string();
    const std::string reasonFd = std::to_string(reasonEnds[1]);
    ProgramProcess run(
        directory, ownEnvironment,
        [&] {
            const int in = ::open(inputPath.c_str(), O_RDONLY);
            if (in < 0)
                ::_exit(127);
            ::dup2(in, 0);
            // The write end kept open across the exec, under its own number.
            ::fcntl(reasonEnds[1], F_SETFD, 0);
            ::setenv(std::string(reasonDescriptorVariable).c_str(), reasonFd.c_str(), 1);
            if (inChild)
                inChild();
        },
        {"/C", text}, interpreter);
    run.endInput();
    ProcessResult result;
    result.status = run.wait();
    result.output = run.output();
    result.error = run.error();
    ::close(reasonEnds[1]);
    char block[4096];
    for (ssize_t count; (count = ::read(reasonEnds[0], block, sizeof block)) > 0;)
        result.reason.append(block, static_cast<std::size_t>(count));
    ::close(reasonEnds[0]);
    return result;
}

}  // namespace kelvora
