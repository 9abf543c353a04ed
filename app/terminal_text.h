#pragma once

#include <string>
#include <string_view>

namespace kelvora {

/// A line of the run's own text (names in code page 437) as a terminal should get it: every byte
/// from 127 up as its code page 437 glyph, in UTF-8 when `utf8` and as its plain ASCII stand-in
/// otherwise, and every control byte (below 32) in caret notation ("^O" for 15, "^[" for 27), so
/// that nothing in a name can move the cursor or change the terminal's state. A line feed that
/// ends the line stays as it is.
std::string terminalText(std::string_view line, bool utf8);

}  // namespace kelvora
