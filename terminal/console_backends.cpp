#include "terminal/console_backends.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

#include "console/absent_keyboard.h"
#include "console/byte_keyboard.h"
#include "console/headless_display.h"
#include "console/silent_display.h"
#include "core/signal_policy.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_display.h"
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

namespace {

bool onTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

/// What is wrong with TERM for drawing the screen; nothing when it names a terminal.
std::optional<std::string_view> termFault() {
    const char* term = std::getenv("TERM");
    if (term == nullptr)
        return "TERM is not set";
    if (*term == '\0')
        return "TERM is empty";
    if (std::string_view(term) == "dumb")
        return "TERM is dumb";
    return std::nullopt;
}

/// Colour codes are sent unless the description gives fewer than 8 colours or NO_COLOR is set
/// (to anything but the empty string). A terminal without a description gets them.
bool showsColour(const TerminalDescription& description) {
    const char* noColour = std::getenv("NO_COLOR");
    if (noColour != nullptr && *noColour != '\0')
        return false;
    return description.colours.value_or(8) >= 8;
}

}  // namespace

std::optional<std::string> terminalRefusal() {
    const std::optional<std::string_view> fault = termFault();
    if (!fault || !onTerminal())
        return std::nullopt;
    return "kelvora: " + std::string(*fault) +
           ": kelvora needs a terminal that can place the cursor, such as TERM=xterm-256color; "
           "without one, run it with its input and output redirected (kelvora < keys.txt > "
           "screen.txt)";
}

ConsoleBackends openConsoleBackends() {
    const bool utf8 = localeUsesUtf8();
    const bool terminal = onTerminal() && !termFault();
    ignoreSignalsForGood();
    ConsoleBackends backends;
    if (terminal) {
        TerminalDescription description = readTerminalDescription(STDOUT_FILENO);
        auto display = std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO, utf8,
                                                         showsColour(description),
                                                         description.cursorShapeReset);
        TerminalDisplay* shown = display.get();
        backends.keyboard = std::make_unique<TerminalKeyboard>(
            STDIN_FILENO, KeyDecoder(std::move(description.keys), utf8),
            [shown] { shown->drawPending(); });
        backends.display = std::move(display);
    } else {
        backends.display = std::make_unique<HeadlessDisplay>(STDOUT_FILENO, utf8);
        backends.keyboard = std::make_unique<ByteKeyboard>(STDIN_FILENO);
    }
    return backends;
}

ConsoleBackends openDisplayOnly() {
    ignoreSignalsForGood();
    ConsoleBackends backends;
    backends.keyboard = std::make_unique<AbsentKeyboard>();
    if (isatty(STDOUT_FILENO) && !termFault()) {
        const TerminalDescription description = readTerminalDescription(STDOUT_FILENO);
        // The terminal's modes are those of standard output: standard input may be anything.
        backends.display = std::make_unique<TerminalDisplay>(
            STDOUT_FILENO, STDOUT_FILENO, localeUsesUtf8(), showsColour(description),
            description.cursorShapeReset, false);
    } else {
        backends.display = std::make_unique<SilentDisplay>();
    }
    return backends;
}

}  // namespace kelvora
