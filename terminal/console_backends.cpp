#include "terminal/console_backends.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/byte_keyboard.h"
#include "console/headless_display.h"
#include "terminal/signal_handlers.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_key_strings.h"
#include "terminal/terminal_keyboard.h"

namespace kelvora {

bool localeUsesUtf8() {
    // A locale object of its own, so the program's global locale (and with it the
    // byte classification the rest of the program relies on) stays "C".
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return false;
    const bool utf8 = std::string_view(nl_langinfo_l(CODESET, locale)) == "UTF-8";
    freelocale(locale);
    return utf8;
}

ConsoleBackends openConsoleBackends() {
    const bool utf8 = localeUsesUtf8();
    const char* term = std::getenv("TERM");
    const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr &&
                          *term != '\0' && std::string_view(term) != "dumb";
    ignoreBrokenPipe();
    ConsoleBackends backends;
    if (terminal) {
        auto display = std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO, utf8);
        backends.keyboard = std::make_unique<TerminalKeyboard>(
            *display, KeyDecoder(terminalKeyStrings(STDOUT_FILENO), utf8));
        backends.display = std::move(display);
    } else {
        backends.display = std::make_unique<HeadlessDisplay>(STDOUT_FILENO, utf8);
        backends.keyboard = std::make_unique<ByteKeyboard>(STDIN_FILENO);
    }
    return backends;
}

}  // namespace kelvora
