// kelvora-keys: shows what the program makes of each key the terminal sends, so that a key that
// does not work can be reported with the bytes behind it. Ctrl+C ends it. The keys come from the
// program's own terminal keyboard, escape timeout included.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/write_all.h"
#include "terminal/console_backends.h"
#include "terminal/key_decoder.h"
#include "terminal/key_name.h"
#include "terminal/terminal.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_keyboard.h"

using namespace kelvora;

namespace {

void show(const std::string& line) {
    writeAllOrGiveUp(STDOUT_FILENO, line + "\r\n");
}

std::string hexBytes(std::string_view bytes) {
    std::string text;
    char piece[4];
    for (unsigned char byte : bytes) {
        std::snprintf(piece, sizeof piece, "%02x ", byte);
        text += piece;
    }
    return text;
}

}  // namespace

int main() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "kelvora-keys: run it in the terminal whose keys you want to see\n");
        return 1;
    }
    Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
    terminal.enterRawMode();
    TerminalKeyboard keyboard(
        STDIN_FILENO, KeyDecoder(readTerminalDescription(STDOUT_FILENO).keys, localeUsesUtf8()), {},
        [](std::string_view bytes) { show("bytes " + hexBytes(bytes)); });
    show("Press keys to see what kelvora makes of them; Ctrl+C ends.");
    while (std::optional<Key> key = keyboard.nextKey()) {
        show("    " + keyName(*key));
        if (*key == Key::character(3))
            break;
    }
    return 0;
}
