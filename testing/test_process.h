#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "testing/built_programs.h"
#include "testing/program_process.h"

namespace kelvora {

/// What a finished run of the interpreter left.
struct ProcessResult {
    int status = -1;  ///< exit status, or 128 + signal
    std::string output;
    std::string error;
};

/// Runs the built interpreter as {path, "/C", text} in `directory` with standard input from
/// `input` (a path, /dev/null by default) and the test's own environment (ProgramProcess with
/// ownEnvironment). `inChild` runs in the child just before exec. `interpreter` is the program
/// to run, the build's own by default.
inline ProcessResult runInterpreter(const std::filesystem::path& directory, const std::string& text,
                                    const std::string& input = "/dev/null",
                                    const std::function<void()>& inChild = {},
                                    const std::string& interpreter = interpreterProgramPath()) {
    const std::string inputPath = std::filesystem::absolute(input).string();
    ProgramProcess run(
        directory, ownEnvironment,
        [&] {
            const int in = ::open(inputPath.c_str(), O_RDONLY);
            if (in < 0)
                ::_exit(127);
            ::dup2(in, 0);
            if (inChild)
                inChild();
        },
        {"/C", text}, interpreter);
    run.endInput();
    ProcessResult result;
    result.status = run.wait();
    result.output = run.output();
    result.error = run.error();
    return result;
}

}  // namespace kelvora
