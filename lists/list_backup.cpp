/*
 * Makes a backup by running the copy command with its output caught in a pipe, so that a failed
 * copy can be told in the command's own words. The names are checked first, then the copy runs,
 * and only status 0 leads on to verifyBackup.
 */
#include "lists/list_backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/system_io.h"
#include "interpreter/copy_command.h"
#include "protection/backup_check.h"
#include "protection/command_files.h"

namespace kelvora {

namespace {

/// The copy command's messages but its count, joined on one line.
std::string copyMessages(int readEnd) {
    std::string text;
    char buffer[4096];
    // A failing read counts as 0 bytes and ends the loop, keeping the messages read so far.
    for (std::size_t got; (got = readRetrying(readEnd, buffer, sizeof buffer).valueOr(0)) > 0;)
        text.append(buffer, got);
    std::string joined;
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a line feed runs to the end of the text, since find then gives npos.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && !line.ends_with("file(s) copied"))
            joined += (joined.empty() ? "" : "; ") + line;
        start = end + 1;
    }
    return joined;
}

}  // namespace

std::string makeBackup(const ResolvedName& listFile, const ResolvedName& backup) {
    // The copy puts a new file in the backup's place by rename, as the run's copy does.
    checkCommandFiles(listFile, backup, {}, Overwrite::ByRename);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throwFailure(ErrorCode::OutOfMemory, errno, backup.given());
    const FileHandle readEnd(ends[0]);
    int status = 1;
    {
        // Closed at the end of this block, before copyMessages reads: with a write end still open,
        // the read would wait for more and not see the end.
        const FileHandle writeEnd(ends[1]);
        status = copyCommand({listFile.given(), backup.given()}, writeEnd.get(), writeEnd.get());
    }
    if (status != 0)
        refuseWithReason(ErrorCode::PathFileAccessError, backup.given(),
                         "could not be made: " + copyMessages(readEnd.get()));
    verifyBackup(listFile, backup);
    return backup.diskPath().value_or(backup.given());
}

}  // namespace kelvora
