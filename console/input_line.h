#pragma once

#include <string>
#include <string_view>

namespace kelvora {

class Console;

/// Thrown by inputLine when the break keys end the answer, once "*Break*" stands behind it. The
/// program then closes its files, calls waitAfterBreak and ends with exit status 0.
/// Not a std::exception: ending is the user's wish, no failure, and no failure handler may take it.
struct BreakKeys {};

/// Shows the prompt (and "? " when `withQuestionMark`), lets the user edit one answer and returns
/// it read as one text item (at most 255 characters). Asks again with "Redo from start" when the
/// answer is not one item. Raises ErrorCode::InputPastEndOfFile when redirected input runs out.
std::string inputLine(Console& console, std::string_view prompt, bool withQuestionMark);

/// The end of the break keys' road: "Hit any key to return to system" on the next line, then one
/// key (none when input has run out), typed after a short pause so a key still held does not
/// count.
void waitAfterBreak(Console& console);

}  // namespace kelvora
