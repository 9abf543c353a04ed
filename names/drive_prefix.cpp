/*
 * Upper-cases the first character before the range test, so one check from A to Z serves both
 * cases.
 */
#include "names/drive_prefix.h"

#include "core/ascii_case.h"

namespace kelvora {

std::optional<char> driveLetter(std::string_view name) {
    if (name.size() < 2 || name[1] != ':')
        return std::nullopt;
    const char letter = upperAscii(name[0]);
    if (letter < 'A' || letter > 'Z')
        return std::nullopt;
    return letter;
}

}  // namespace kelvora
