#pragma once

#include <string>
#include <string_view>

namespace kelvora {

class Console;

/// Thrown by inputLine after the break keys have run their ending ("*Break*", files closed,
/// "Hit any key to return to system", one key): the program leaves with exit status 0.
struct BreakExit {};

/// Shows the prompt (and "? " when `withQuestionMark`), lets the user edit one answer and returns
/// it read as one text item (at most 255 characters). Asks again with "Redo from start" when the
/// answer is not one item. Raises ErrorCode::InputPastEndOfFile when redirected input runs out.
std::string inputLine(Console& console, std::string_view prompt, bool withQuestionMark);

}  // namespace kelvora
