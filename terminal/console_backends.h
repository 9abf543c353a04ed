#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/display.h"
#include "console/keyboard.h"

namespace kelvora {

/// The display and keyboard the program runs with.
struct ConsoleBackends {
    std::unique_ptr<Display> display;
    std::unique_ptr<Keyboard> keyboard;
};

/// Terminal display and key decoder when standard input and output are terminals and TERM names
/// one (set, not empty, not "dumb"); otherwise the headless display (final screen as 25 lines of
/// text on standard output at finish) and the byte keyboard on standard input. Either way the
/// signals the program ignores for good (SIGPIPE, SIGXFSZ) are ignored from here on. The terminal
/// keyboard lets the display draw before each key wait.
ConsoleBackends openConsoleBackends();

/// For a run that reads no key: the terminal display when standard output is a terminal that TERM
/// names (Ctrl+C there interrupts the run), otherwise a display that shows nothing; a keyboard
/// without keys. SIGPIPE and SIGXFSZ are ignored from here on, as for openConsoleBackends().
ConsoleBackends openDisplayOnly();

/// When standard input and output are a terminal that TERM does not describe well enough to show
/// the screen (unset, empty or "dumb"): the line that says what the program needs and how to run
/// it without a terminal. Nothing otherwise; the program checks this before it touches anything.
std::optional<std::string> terminalRefusal();

/// The user's locale (LC_ALL, LC_CTYPE, LANG) encodes characters as UTF-8.
bool localeUsesUtf8();

}  // namespace kelvora
