#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "testing/built_programs.h"

namespace kelvora {

/// Copies of this build's program and interpreter in a fresh folder under /tmp that every user
/// may enter and run them from, removed afterwards. A test that runs them as an unprivileged
/// user needs them: the build's own are out of that user's reach when the checkout lies below a
/// folder only its owner may enter, such as root's home.
class ProgramsForAnyUser {
  public:
    ProgramsForAnyUser() {
        char pattern[] = "/tmp/kv-programs-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("cannot make a folder for the programs");
        folder_ = pattern;
        namespace fs = std::filesystem;
        const fs::perms everyoneRuns = fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec;
        fs::permissions(folder_, everyoneRuns);
        for (const std::string& built : {programPath(), interpreterProgramPath()}) {
            const fs::path copy = folder_ / fs::path(built).filename();
            fs::copy_file(built, copy);
            fs::permissions(copy, everyoneRuns);
        }
    }
    ~ProgramsForAnyUser() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProgramsForAnyUser(const ProgramsForAnyUser&) = delete;
    ProgramsForAnyUser& operator=(const ProgramsForAnyUser&) = delete;

    std::string program() const { return folder_ / "kelvora"; }
    std::string interpreter() const { return folder_ / "kelvora-command"; }

  private:
    std::filesystem::path folder_;
};

}  // namespace kelvora
