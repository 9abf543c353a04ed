/*
 * Turns the final screen model into text, row by row, and writes it in one go. Only the first
 * finish() has an effect.
 */
#include "console/headless_display.h"

#include <string>

#include "console/screen.h"
#include "core/cp437.h"
#include "core/system_io.h"

namespace kelvora {

void HeadlessDisplay::finish(const Screen& screen) {
    if (finished_)
        return;
    finished_ = true;
    std::string text;
    for (int row = 1; row <= Screen::rows; ++row) {
        int last = Screen::columns;
        // Blank and zero cells are trimmed alike. An empty row brings last down to 0, which the
        // first test catches before column 0 is read, and leaves just the newline.
        while (last > 0 &&
               (screen.cell(row, last).character == ' ' || screen.cell(row, last).character == 0))
            --last;
        for (int column = 1; column <= last; ++column) {
            const std::uint8_t byte = screen.cell(row, column).character;
            if (utf8_)
                text += cp437Utf8(byte);
            else
                text += cp437Ascii(byte);
        }
        text += '\n';
    }
    writeAllOrGiveUp(fd_, text);
}

}  // namespace kelvora
