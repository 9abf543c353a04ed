#include "console/headless_display.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"

void HeadlessDisplay::finish(const Screen& screen) {
    if (finished_)
        return;
    finished_ = true;
    std::string text;
    for (int row = 1; row <= Screen::rows; ++row) {
        int last = Screen::columns;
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
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // nowhere to show it; the program ends the same way
        done += static_cast<std::size_t>(n);
    }
}
