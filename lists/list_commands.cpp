/*
 * Carries out export, import and check on one list file and turns the outcome into an exit status.
 * All three split the path and enter the list's folder first; from then on the file is reached by
 * its last part, while messages keep the path as the user gave it. The working directory stays
 * changed afterwards, so a relative path would no longer mean what it did. Expected refusals are
 * written to standard error and return 1, while failures of the system are raised past these
 * functions. Import writes through a ListTarget, which is completed only after the whole input has
 * been accepted.
 */
#include "lists/list_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <variant>

#include "core/file_handle.h"
#include "core/os_error.h"
#include "core/system_io.h"
#include "lists/list_check.h"
#include "lists/list_export.h"
#include "lists/list_import.h"
#include "lists/list_location.h"
#include "lists/new_list.h"
#include "lists/replaced_list.h"
#include "lists/standard_output.h"
#include "names/list_names.h"
#include "names/resolved_name.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

// Returns the exit status so that a command can end with "return refuse(...)". The name and the
// line feed are added here, so `reason` comes without them.
int refuse(const std::string& reason) {
    writeAllOrGiveUp(STDERR_FILENO, "kelvora-list: " + reason + "\n");
    return 1;
}

/// Makes the list's folder the current one, as the main program works in the folder of its
/// list; the list's last part then names it there. False, after saying why, when it cannot.
bool enterFolder(const ListLocation& location) {
    if (::chdir(location.folder.c_str()) == 0)
        return true;
    refuse("cannot enter the folder '" + location.folder +
           "' of the list: " + std::strerror(errno));
    return false;
}

/// The list file in the current folder, open for reading; raises the code of a failing open
/// (75 for what is not a regular file), naming it as `givenName`.
FileHandle openList(const std::string& fileName, const std::string& givenName) {
    const SystemResult<int> list = openRegularFile(fileName, O_RDONLY, givenName);
    if (!list.ok())
        raiseOsError(FileOperation::OpenTextInput, list.error(), givenName);
    return FileHandle(list.value());
}

}  // namespace

int runExport(const ListCommandLine& command) {
    const ListLocation location = ListLocation::of(command.list);
    if (!enterFolder(location))
        return 1;
    const FileHandle list = openList(location.fileName, command.list);
    const std::size_t partial =
        exportRecords(list.get(), STDOUT_FILENO, {command.delimiter, command.header}, command.list);
    // A partial record does not make the export fail: the note goes to standard error, which keeps
    // the CSV on standard output unmixed, and the status stays 0. With 96-byte records a file of
    // 200 bytes holds two whole ones and a partial one of 8 bytes.
    if (partial > 0)
        writeAllOrGiveUp(STDERR_FILENO,
                         "kelvora-list: " + command.list + ": ends in a partial record of " +
                             std::to_string(partial) +
                             " bytes, written as kelvora reads it, its missing bytes as zero "
                             "bytes\n");
    return 0;
}

int runImport(const ListCommandLine& command) {
    const ListLocation location = ListLocation::of(command.list);
    if (!enterFolder(location))
        return 1;
    // The name is judged before the disk is looked at or any input is read, so a list the main
    // program could not sort is never begun.
    if (const std::optional<std::string> fault = listNameFault(location.fileName))
        return refuse(command.list + ": not made, as kelvora could not sort it: the name " +
                      *fault);
    // The file the main program would find under this name, whatever its case; a new one gets
    // the name as given.
    const ResolvedName listFile = ResolvedName::program(location.fileName);
    const std::optional<std::string> onDisk = listFile.diskPath();
    if (!onDisk)
        return refuse(command.list + ": not made, as its folder cannot be read");
    struct stat status {};
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone. Any failure of the call counts as no such file.
    const bool exists = ::lstat(onDisk->c_str(), &status) == 0;
    const ListNames names = ListNames::of(listNameOf(location.fileName));
    if (exists && !command.replace)
        return refuse(command.list +
                      " exists: give --replace to replace it (the old list is "
                      "then kept as its backup)");
    // Points into the object `target` owns and stays null for a new list. It is kept for the
    // closing message, which needs the name of the backup.
    ReplacedList* replaced = nullptr;
    std::unique_ptr<ListTarget> target;
    if (exists) {
        auto list = std::make_unique<ReplacedList>(listFile, command.list,
                                                   ResolvedName::command(names.backup));
        // Must be taken before the move below, which leaves `list` empty.
        replaced = list.get();
        target = std::move(list);
    } else {
        target = std::make_unique<NewList>(*onDisk, command.list);
    }
    // The third setting, the limit on records, keeps its default here.
    const std::variant<long long, Refusal> imported = importRecords(
        STDIN_FILENO, target->handle(), {command.delimiter, command.header}, command.list);
    // Leaves without calling complete(), so records already sent to the target's handle are not
    // made the list.
    if (const Refusal* refusal = std::get_if<Refusal>(&imported))
        return refuse(refusal->reason + "; nothing was written");
    // Turns the count of records into the length in bytes: 10 records of 96 bytes make 960. Both
    // factors are cast first so that the product is worked out in the type of file offsets.
    target->complete(static_cast<off_t>(std::get<long long>(imported)) *
                     static_cast<off_t>(sizeof(ListEntry)));
    if (replaced)
        writeAllOrGiveUp(STDERR_FILENO, "kelvora-list: " + command.list +
                                            " replaced; the old list is kept as " +
                                            replaced->backup() + "\n");
    return 0;
}

int runCheck(const ListCommandLine& command) {
    const ListLocation location = ListLocation::of(command.list);
    if (!enterFolder(location))
        return 1;
    const FileHandle list = openList(location.fileName, command.list);
    const ListFindings findings = examineList(list.get(), command.list);
    std::string report = findingsReport(findings, command.list);
    // Unlike in an import, a bad name does not end the command: the findings are reported as well,
    // and either kind of fault alone makes the status 1.
    const std::optional<std::string> fault = listNameFault(location.fileName);
    if (fault)
        report += "kelvora cannot sort a list of this name: the name " + *fault + "\n";
    writeStandardOutput(STDOUT_FILENO, report);
    return findings.clean() && !fault ? 0 : 1;
}

}  // namespace kelvora
