/*
 * Puts the terminal into raw mode and prints, for the keys typed, the bytes received and the name
 * of the key decoded from them, until Ctrl+C or until the keyboard gives no more keys.
 */
#include "terminal/key_printer.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/system_io.h"
#include "terminal/console_backends.h"
#include "terminal/key_decoder.h"
#include "terminal/key_name.h"
#include "terminal/terminal.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_keyboard.h"

namespace kelvora {

namespace {

void show(const std::string& line) {
    // Raw mode turns output processing off, so a line feed alone would not return to the first
    // column.
    writeAllOrGiveUp(STDOUT_FILENO, line + "\r\n");
}

std::string hexBytes(std::string_view bytes) {
    std::string text;
    // Two hex digits, a space and the terminating zero.
    char piece[4];
    for (unsigned char byte : bytes) {
        std::snprintf(piece, sizeof piece, "%02x ", byte);
        text += piece;
    }
    return text;
}

}  // namespace

int runKeyPrinter(std::string_view caller) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        writeAllOrGiveUp(
            STDERR_FILENO,
            std::string(caller) + ": run it in the terminal whose keys you want to see\n");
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
        // Raw mode keeps Ctrl+C from raising a signal, so it arrives as byte 3 and is shown before
        // the loop ends.
        if (*key == Key::character(3))
            break;
    }
    return 0;
}

}  // namespace kelvora
