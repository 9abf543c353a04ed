#pragma once

#include <memory>

#include "console/display.h"
#include "console/keyboard.h"

namespace kelvora {

/// The display and keyboard the program runs with.
struct ConsoleBackends {
    std::unique_ptr<Display> display;
    std::unique_ptr<Keyboard> keyboard;
};

/// Terminal display and key decoder when standard input and output are terminals (TERM not
/// "dumb"); otherwise the headless display (final screen as 25 lines of text on standard output
/// at finish) and the byte keyboard on standard input. SIGPIPE is ignored either way. The keyboard
/// must go before the display.
ConsoleBackends openConsoleBackends();

/// The user's locale (LC_ALL, LC_CTYPE, LANG) encodes characters as UTF-8.
bool localeUsesUtf8();

}  // namespace kelvora
