/*
 * Passes a command's output to the screen in pieces, dropping the line feed of each CR LF pair.
 */
#include "shell/child_output.h"

#include "console/screen.h"

namespace kelvora {

void ChildOutput::write(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (afterCarriageReturn_ && bytes.front() == '\n')
        bytes.remove_prefix(1);
    std::size_t start = 0;
    // With "a\r\nb" the pieces are "a\r" and "b"; the carriage return alone ends the line.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') {
            screen_.writeTextOverWholeScreen(bytes.substr(start, i + 1 - start));
            start = i + 2;
            ++i;
        }
    }
    screen_.writeTextOverWholeScreen(bytes.substr(start));
    afterCarriageReturn_ = !bytes.empty() && bytes.back() == '\r';
}

}  // namespace kelvora
