#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/program_as_user.h"
#include "testing/scratch_directory.h"
#include "testing/test_support.h"

namespace kelvora {

/// The folders users share: a group's folder (root's, of the group `team`, mode 2770, so that
/// every file made in it is of that group) and a sticky folder open to all (mode 1777, where
/// only a file's owner may remove or replace it).
enum class SharedKind { GroupFolder, StickyFolder };

inline const char* sharedKindName(SharedKind kind) {
    return kind == SharedKind::GroupFolder ? "GroupFolder" : "StickyFolder";
}

/// A shared folder of `kind` in a fresh scratch folder that the test users can reach.
class SharedFolder {
  public:
    explicit SharedFolder(SharedKind kind) : kind_(kind), path_(scratch_.path() / "shared") {
        std::filesystem::create_directory(path_);
        const bool group = kind == SharedKind::GroupFolder;
        if (::chmod(scratch_.path().c_str(), 0711) != 0 ||
            ::chown(path_.c_str(), 0, group ? team : 0) != 0 ||
            ::chmod(path_.c_str(), group ? 02770 : 01777) != 0)
            throw std::runtime_error("cannot make the shared folder");
    }

    const std::filesystem::path& path() const { return path_; }
    SharedKind kind() const { return kind_; }

    /// The group a file `user` makes here gets: the folder's in the group's folder, hers in the
    /// sticky one.
    gid_t groupOf(const TestUser& user) const {
        return kind_ == SharedKind::GroupFolder ? team : user.group;
    }

    /// Writes `bytes` to the file `name` here as `user` would make it, with mode `mode`.
    void writeAs(const TestUser& user, const std::string& name, std::string_view bytes,
                 mode_t mode) const {
        const std::filesystem::path file = path_ / name;
        writeFile(file, std::string(bytes));
        if (::chown(file.c_str(), user.uid, groupOf(user)) != 0 || ::chmod(file.c_str(), mode) != 0)
            throw std::runtime_error("cannot give " + name + " to its user");
    }

  private:
    ScratchDirectory scratch_;
    SharedKind kind_;
    std::filesystem::path path_;
};

/// Runs the built program in `folder` as `user` (see programAs()), with `keys` typed and then
/// the end of input.
inline HeadlessRun runHeadlessAs(const TestUser& user, const std::filesystem::path& folder,
                                 std::string_view keys,
                                 const std::vector<std::string>& environment = runEnvironment()) {
    ProgramProcess run = programAs(user, folder, environment);
    return finishHeadless(run, keys);
}

}  // namespace kelvora
