#pragma once

#include <filesystem>
#include <string>

#include "testing/built_programs.h"
#include "testing/file_bytes.h"

namespace kelvora {

/// Writes an interpreter that runs `part` (shell commands) for the commands that match the shell
/// pattern `command` and hands every other command to the real interpreter; returns its path.
inline std::string fakeInterpreter(const std::filesystem::path& dir, const std::string& command,
                                   const std::string& part) {
    const std::filesystem::path path = dir / "fake-interpreter";
    writeFile(path, "#!/bin/sh\ncase \"$2\" in " + command + ") " + part + " ;; esac\nexec " +
                        interpreterProgramPath() + " \"$@\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

}  // namespace kelvora
