#pragma once

#include <filesystem>
#include <functional>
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

/// Runs the built program in `folder` with `keys` typed and then the end of input; `inChild`
/// runs in the child just before the program starts (to take another user's part, say).
inline HeadlessRun runHeadless(const std::filesystem::path& folder, std::string_view keys,
                               const std::vector<std::string>& environment = runEnvironment(),
                               const std::function<void()>& inChild = {}) {
    ProgramProcess run(folder, environment, inChild);
    run.type(keys);
    run.endInput();
    HeadlessRun result;
    result.status = run.wait();
    result.error = run.error();
    return result;
}

}  // namespace kelvora
