#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/system_io.h"
#include "testing/built_programs.h"
#include "testing/program_process.h"
#include "testing/programs_for_any_user.h"
#include "testing/test_support.h"

namespace kelvora {

/// Ends the calling (child) process with childSetupRefused and `what`, with the reason errno
/// gives, as the line on its standard error.
[[noreturn]] inline void refuseSetUp(const std::string& what) {
    writeAllOrGiveUp(2, what + ": " + std::strerror(errno) + "\n");
    ::_exit(childSetupRefused);
}

/// Starts the build's `program` as ProgramProcess does, as `user`, after `setUp` (run as root in
/// the child). She runs copies she can reach wherever the build lies: of the program, and of
/// the build's files the environment names (COMSPEC's interpreter, LD_PRELOAD's library). When
/// the set-up or the change to her is refused, the run ends at once with childSetupRefused and
/// the reason on its standard error: the test then skips, giving it.
inline ProgramProcess programAs(const TestUser& user, const std::filesystem::path& folder,
                                const std::vector<std::string>& environment,
                                const std::function<bool()>& setUp = {},
                                const std::vector<std::string>& arguments = {},
                                const std::string& program = programPath()) {
    ProgramsForAnyUser& copies = programsForAnyUser();
    return ProgramProcess(
        folder, copies.environment(environment),
        [&] {
            if (setUp && !setUp())
                refuseSetUp("the system refused the set-up of the run");
            if (!becomeUser(user))
                refuseSetUp("cannot become uid " + std::to_string(user.uid) + " (needs root)");
        },
        arguments, copies.forAnyUser(program));
}

}  // namespace kelvora
