#include "protection/command_files.h"

#include "names/file_name.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

void checkSource(std::string_view name) {
    requireRegularForCommand(name);
}

/// Every check a file a command writes must pass, in one place for every command.
void checkDestination(std::string_view name, std::span<const FileIdentity> protectedFiles,
                      Overwrite overwrite) {
    requireRegularForCommand(name);
    refuseUnsafeWriteTarget(name, protectedFiles, overwrite);
}

}  // namespace

void checkCommandFiles(std::string_view source, std::string_view destination,
                       std::span<const FileIdentity> protectedFiles, Overwrite overwrite) {
    rejectForbiddenCharacters(source);
    rejectForbiddenCharacters(destination);
    checkSource(source);
    checkDestination(destination, protectedFiles, overwrite);
}

}  // namespace kelvora
