#include "shell/command_files.h"

#include "files/file_name.h"
#include "files/regular_file.h"

namespace kelvora {

namespace {

void checkSource(std::string_view name) {
    requireRegularForCommand(name);
}

/// Every check a file a command writes must pass, in one place for every command.
void checkDestination(std::string_view name) {
    requireRegularForCommand(name);
}

}  // namespace

void checkCommandFiles(std::string_view source, std::string_view destination) {
    rejectForbiddenCharacters(source);
    rejectForbiddenCharacters(destination);
    checkSource(source);
    checkDestination(destination);
}

}  // namespace kelvora
