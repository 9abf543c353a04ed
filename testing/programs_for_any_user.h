#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "testing/built_programs.h"
#include "testing/call_trace.h"

namespace kelvora {

/// Copies of this build's programs in a fresh folder under /tmp that every user may enter and
/// run them from, removed afterwards. A test that runs them as another user needs them: the
/// build's own are out of her reach when the checkout lies below a folder only its owner may
/// enter, such as root's home. Each program is copied when it is first asked for.
class ProgramsForAnyUser {
  public:
    ProgramsForAnyUser() {
        char pattern[] = "/tmp/kv-programs-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("cannot make a folder for the programs");
        folder_ = pattern;
        std::filesystem::permissions(folder_, everyoneRuns);
    }
    ~ProgramsForAnyUser() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProgramsForAnyUser(const ProgramsForAnyUser&) = delete;
    ProgramsForAnyUser& operator=(const ProgramsForAnyUser&) = delete;

    std::string program() { return copyOf(programPath()); }
    std::string interpreter() { return copyOf(interpreterProgramPath()); }
    std::string listTool() { return copyOf(listToolPath()); }

    /// `path` as every user may start it: the copy when it is one of the build's programs above
    /// or the library that traces and fails calls, any other path as it is.
    std::string forAnyUser(const std::string& path) {
        for (const std::string& built :
             {programPath(), interpreterProgramPath(), listToolPath(), callFaultsLibrary()})
            if (path == built)
                return copyOf(built);
        return path;
    }

    /// The environment `entries` ("NAME=value") with each value that names one of the build's
    /// files (COMSPEC's interpreter, LD_PRELOAD's library) naming its copy instead.
    std::vector<std::string> environment(std::vector<std::string> entries) {
        for (std::string& entry : entries) {
            const std::size_t equals = entry.find('=');
            if (equals != std::string::npos)
                entry = entry.substr(0, equals + 1) + forAnyUser(entry.substr(equals + 1));
        }
        return entries;
    }

  private:
    static constexpr std::filesystem::perms everyoneRuns =
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
        std::filesystem::perms::others_exec;

    std::string copyOf(const std::string& built) {
        const std::filesystem::path copy = folder_ / std::filesystem::path(built).filename();
        if (!std::filesystem::exists(copy)) {
            std::filesystem::copy_file(built, copy);
            std::filesystem::permissions(copy, everyoneRuns);
        }
        return copy;
    }

    std::filesystem::path folder_;
};

/// The copies that every run of this test process as another user shares: made at the first
/// call, and removed when the process ends. Ask for them in the test's own process, before a
/// child of its is started: a child ends without removing what it made.
inline ProgramsForAnyUser& programsForAnyUser() {
    static ProgramsForAnyUser copies;
    return copies;
}

}  // namespace kelvora
