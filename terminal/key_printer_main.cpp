// kelvora-keys: shows what the program makes of each key the terminal sends, so that a key that
// does not work can be reported with the bytes behind it. Ctrl+C ends it.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "core/write_all.h"
#include "terminal/console_backends.h"
#include "terminal/key_decoder.h"
#include "terminal/key_name.h"
#include "terminal/terminal.h"
#include "terminal/terminal_key_strings.h"

using namespace kelvora;

namespace {

void show(const std::string& line) {
    writeAllOrGiveUp(STDOUT_FILENO, line + "\r\n");
}

std::string hexBytes(const std::string& bytes) {
    std::string text;
    char piece[4];
    for (unsigned char byte : bytes) {
        std::snprintf(piece, sizeof piece, "%02x ", byte);
        text += piece;
    }
    return text;
}

/// Shows the key; true when it was Ctrl+C.
bool report(const std::optional<Key>& key) {
    if (!key)
        return false;
    show("    " + keyName(*key));
    return *key == Key::character(3);
}

}  // namespace

int main() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "kelvora-keys: run it in the terminal whose keys you want to see\n");
        return 1;
    }
    Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
    terminal.enterRawMode();
    KeyDecoder decoder(terminalKeyStrings(STDOUT_FILENO), localeUsesUtf8());
    show("Press keys to see what kelvora makes of them; Ctrl+C ends.");
    while (true) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        if (::poll(&ready, 1, decoder.hasPending() ? 50 : -1) == 0) {
            if (report(decoder.nextAfterTimeout()))
                break;
            continue;
        }
        char buffer[64];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            break;
        const std::string bytes(buffer, static_cast<std::size_t>(count));
        show("bytes " + hexBytes(bytes));
        decoder.feed(bytes);
        bool ended = false;
        while (!ended) {
            const std::optional<Key> key = decoder.next();
            if (!key)
                break;
            ended = report(key);
        }
        if (ended)
            break;
    }
    return 0;
}
