#include "console/held_lines.h"

#include <array>

#include "core/sixteen_bytes.h"

namespace kelvora {

bool HeldLines::canBegin(const Screen& screen, std::string_view bytes) {
    const int row = screen.cursorRow();
    return screen.cursorColumn() == 1 && row >= screen.windowTop() &&
           row <= screen.windowBottom() && bytes.size() <= Screen::columns &&
           Screen::isPlain(bytes);
}

void HeldLines::begin(const Screen& screen) {
    holding_ = true;
    lines_ = 0;
    lengths_[0] = 0;
    startRow_ = screen.cursorRow();
}

bool HeldLines::append(std::string_view bytes) {
    int& length = lengths_[slot(lines_)];
    const std::size_t size = bytes.size();
    if (size > static_cast<std::size_t>(Screen::columns - length))
        return false;
    // Copied and looked at in one pass; the bytes count only once found plain.
    const bool anyBelow32 = copyAndTest(texts_[slot(lines_)].data() + length, bytes.data(), size,
                                        [](auto byte) { return byte < 32; });
    if (anyBelow32 && !Screen::isPlain(bytes))
        return false;
    length += static_cast<int>(size);
    return true;
}

void HeldLines::endLine() {
    ++lines_;
    lengths_[slot(lines_)] = 0;
}

void HeldLines::release(Screen& screen) {
    if (!holding_)
        return;
    holding_ = false;
    if (lines_ < kept) {
        // Few enough to write one by one, each as it was written.
        for (std::uint64_t line = 0; line < lines_; ++line) {
            screen.writeText(text(line));
            screen.writeLineEnd();
        }
        screen.writeText(text(lines_));
        return;
    }
    // The line ends that found the cursor on the bottom row scrolled the window.
    const int height = screen.windowBottom() - screen.windowTop() + 1;
    const std::uint64_t scrolls =
        lines_ - static_cast<std::uint64_t>(screen.windowBottom() - startRow_);
    std::array<std::string_view, Screen::rows> shown;
    const auto above = static_cast<std::uint64_t>(height - 1);
    for (std::uint64_t i = 0; i < above; ++i)
        shown[i] = text(lines_ - above + i);
    screen.showScrolledWindow(std::span(shown.data(), above), text(lines_), scrolls);
}

}  // namespace kelvora
