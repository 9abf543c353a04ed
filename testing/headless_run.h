#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/program_process.h"
#include "testing/run_environment.h"

namespace kelvora {

/// How a headless run of the built program ended.
struct HeadlessRun {
    int status = -1;
    /// Its standard error: one line per message of the error trap.
    std::string error;
};

/// Types `keys` into the started `run`, ends its input and waits for its end.
inline HeadlessRun finishHeadless(ProgramProcess& run, std::string_view keys) {
    run.type(keys);
    run.endInput();
    HeadlessRun result;
    result.status = run.wait();
    result.error = run.error();
    return result;
}

/// Runs the built program in `folder` with `keys` typed and then the end of input.
inline HeadlessRun runHeadless(const std::filesystem::path& folder, std::string_view keys,
                               const std::vector<std::string>& environment = runEnvironment()) {
    ProgramProcess run(folder, environment);
    return finishHeadless(run, keys);
}

}  // namespace kelvora
