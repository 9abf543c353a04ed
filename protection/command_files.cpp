#include "protection/command_files.h"

#include "names/file_name.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

void checkSource(const ResolvedName& name) {
    requireRegularForCommand(name);
}

/// Every check a file a command writes must pass, in one place for every command.
void checkDestination(const ResolvedName& name, std::span<const FileIdentity> protectedFiles,
                      Overwrite overwrite) {
    requireRegularForCommand(name);
    refuseUnsafeWriteTarget(name, protectedFiles, overwrite);
}

}  // namespace

void checkCommandFiles(const ResolvedName& source, const ResolvedName& destination,
                       std::span<const FileIdentity> protectedFiles, Overwrite overwrite) {
    rejectForbiddenCharacters(source.given());
    rejectForbiddenCharacters(destination.given());
    // The command reads both names by its own rules: each reading made once for all the checks.
    const ResolvedName read = source.readBy(NameReading::Command);
    const ResolvedName written = destination.readBy(NameReading::Command);
    checkSource(read);
    checkDestination(written, protectedFiles, overwrite);
}

}  // namespace kelvora
