#pragma once

#include <string>
#include <vector>

#include "testing/built_programs.h"

namespace kelvora {

/// The whole environment a test starts a program of this build with: the system's commands on
/// the path and the interpreter found through `comspec`; nothing of the test's own.
inline std::vector<std::string> runEnvironment(
    const std::string& comspec = interpreterProgramPath()) {
    return {"PATH=/usr/bin:/bin", "COMSPEC=" + comspec};
}

/// What a test adds to its own environment for a program in a pseudo-terminal: an xterm with 256
/// colours and the locale `locale`.
inline std::vector<std::string> terminalEnvironment(const std::string& locale = "C.UTF-8") {
    return {"TERM=xterm-256color", "LANG=" + locale, "LC_ALL=" + locale};
}

}  // namespace kelvora
