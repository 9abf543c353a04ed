/*
 * Extends the one-character upperAscii to whole strings, for copying and comparing, without
 * consulting the locale.
 */
#include "core/ascii_case.h"

#include <algorithm>

namespace kelvora {

std::string upperAscii(std::string_view text) {
    std::string result(text);
    // The lambda picks the char overload; the bare name upperAscii would be ambiguous as an
    // argument.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return upperAscii(c); });
    return result;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many bytes of b as a has, and would
    // run past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperAscii(x) == upperAscii(y);
           });
}

}  // namespace kelvora
