#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "testing/built_programs.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"

namespace kelvora {

/// What a finished run of the interpreter left.
struct ProcessResult {
    int status = -1;  ///< exit status, or 128 + signal
    std::string output;
    std::string error;
};

/// Runs the built interpreter as {path, "/C", text} in `directory` with standard input from
/// `input` (a path, /dev/null by default). `inChild` runs in the child just before exec.
/// `interpreter` is the program to run, the build's own by default.
inline ProcessResult runInterpreter(const std::filesystem::path& directory, const std::string& text,
                                    const std::string& input = "/dev/null",
                                    const std::function<void()>& inChild = {},
                                    const std::string& interpreter = interpreterProgramPath()) {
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
        if (inChild)
            inChild();
        execl(interpreter.c_str(), interpreter.c_str(), "/C", text.c_str(), nullptr);
        return 127;
    });
    ProcessResult result;
    result.status = end.status;
    result.output = readFile(outputName);
    result.error = readFile(errorName);
    close(output);
    close(error);
    unlink(outputName);
    unlink(errorName);
    return result;
}

}  // namespace kelvora
