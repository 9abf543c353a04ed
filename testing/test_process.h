#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/command_reason.h"
#include "testing/built_programs.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"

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
/// `input` (a path, /dev/null by default) and a reason pipe named in its environment, as the
/// program gives it. `inChild` runs in the child just before exec. `interpreter` is the program
/// to run, the build's own by default.
inline ProcessResult runInterpreter(const std::filesystem::path& directory, const std::string& text,
                                    const std::string& input = "/dev/null",
                                    const std::function<void()>& inChild = {},
                                    const std::string& interpreter = interpreterProgramPath()) {
    int reasonEnds[2] = {-1, -1};
    if (pipe2(reasonEnds, O_CLOEXEC) != 0)
        return {};
    char outputName[] = "/tmp/kv-out-XXXXXX";
    char errorName[] = "/tmp/kv-err-XXXXXX";
    const int output = mkstemp(outputName);
    const int error = mkstemp(errorName);
    const ChildEnd end = runInChild([&](int) {
        const int in = open(input.c_str(), O_RDONLY);
        if (in < 0 || chdir(directory.c_str()) != 0)
            return 127;
        dup2(in, 0);
        dup2(output, 1);
        dup2(error, 2);
        // The write end kept open across the exec, under its own number.
        fcntl(reasonEnds[1], F_SETFD, 0);
        setenv(std::string(reasonDescriptorVariable).c_str(), std::to_string(reasonEnds[1]).c_str(),
               1);
        if (inChild)
            inChild();
        execl(interpreter.c_str(), interpreter.c_str(), "/C", text.c_str(), nullptr);
        return 127;
    });
    ProcessResult result;
    result.status = end.status;
    result.output = readFile(outputName);
    result.error = readFile(errorName);
    close(reasonEnds[1]);
    char block[4096];
    for (ssize_t count; (count = read(reasonEnds[0], block, sizeof block)) > 0;)
        result.reason.append(block, static_cast<std::size_t>(count));
    close(reasonEnds[0]);
    close(output);
    close(error);
    unlink(outputName);
    unlink(errorName);
    return result;
}

}  // namespace kelvora
