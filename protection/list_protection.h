#pragma once

#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "names/resolved_name.h"
#include "protection/copy_access.h"
#include "protection/file_identity.h"

namespace kelvora {

class ListGuard;
class ListReplacement;

/// Every guard of the run's list in one place: the list and its backup as the export found them,
/// which no output may be under another name and whose access no copy of the list may go beyond;
/// the text outputs the run wrote, which must read back as they were left; and the list's
/// replacement, allowed only while the list is the file the run exported. The channel table
/// consults it for each file it opens, the command shell for each command it puts together.
class ListProtection {
  public:
    ListProtection();
    ~ListProtection();
    ListProtection(const ListProtection&) = delete;
    ListProtection& operator=(const ListProtection&) = delete;

    /// From now on the list file `listFile` and its backup `backup` (named by the command
    /// interpreter's rules) are guarded as they are now: no text output may be either of them
    /// under another name, text outputs get at most the list's permission bits, and the list's
    /// replacement requires it unchanged.
    void guardList(const ResolvedName& listFile, const ResolvedName& backup);
    /// The identities of the guarded list and backup now; none before guardList().
    std::vector<FileIdentity> protectedFiles() const;
    /// Who could reach the guarded list when it was guarded, which no copy of it may go beyond;
    /// nothing before guardList() or when it could not be read.
    std::optional<FileAccess> listAccess() const;

    /// Prepares the replacement of the list file `name` (see ListReplacement): once a list is
    /// guarded, it must still be the file guarded, unchanged, and its backup is the one the
    /// in-place road requires.
    std::unique_ptr<ListReplacement> replacementOf(const ResolvedName& name) const;

    /// Before a byte is written to the text output just opened on `fd`, named `givenName`:
    /// raises ErrorCode::PathFileAccessError (75) with the reason when it is the guarded list or
    /// backup, one of the files open on other channels (`openFiles`) under another name, or has
    /// other names at all (it is written in place); then gives it no more than `access`.
    void admitOutput(int fd, const std::string& givenName, std::span<const FileIdentity> openFiles,
                     const std::optional<FileAccess>& access) const;
    /// Gives the existing file `name`, when it is this user's, no more access than the list file
    /// `listFile` whose records it holds (see giveAccess), after a command made it; nothing for a
    /// missing file or list, a symlink, or another user's file.
    void giveAccessOf(const ResolvedName& listFile, const ResolvedName& name) const;

    /// Remembers how the text output of canonical name `canonical` was left at its close.
    void noteWritten(const std::string& canonical, const struct stat& left);
    /// Raises 75 with the reason when a text output of canonical name `canonical` was written and
    /// the file open on `fd`, named `givenName`, is no longer it as it was left: what is read back
    /// is what was written.
    void requireAsWritten(const std::string& canonical, int fd, const std::string& givenName) const;

  private:
    std::unique_ptr<ListGuard> guard_;
    /// The text outputs closed so far, by canonical name, as they were left.
    std::map<std::string, FileState> written_;
};

}  // namespace kelvora
