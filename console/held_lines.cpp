#include "console/held_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kelvora {

namespace {

/// Sixteen bytes at a time: what most targets move and compare in one step.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

/// Copies the sixteen bytes at `at` of `from` to `to`; whether one of them is below 32.
bool copyBelow32(char* to, const char* from, std::size_t at) {
    Bytes16 bytes;
    std::memcpy(&bytes, from + at, sizeof bytes);
    std::memcpy(to + at, &bytes, sizeof bytes);
    const auto marks = std::bit_cast<std::array<std::uint64_t, 2>>(bytes < 32);
    return (marks[0] | marks[1]) != 0;
}

}  // namespace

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
    char* to = texts_[slot(lines_)].data() + length;
    if (size < sizeof(Bytes16)) {
        if (!Screen::isPlain(bytes))
            return false;
        std::memcpy(to, bytes.data(), size);
    } else {
        // Copied and looked at in one pass, sixteen bytes a step, the last sixteen overlapping the
        // step before; the bytes count only once found plain.
        bool anyBelow32 = false;
        for (std::size_t at = 0; at < size; at += sizeof(Bytes16))
            anyBelow32 |= copyBelow32(to, bytes.data(), std::min(at, size - sizeof(Bytes16)));
        if (anyBelow32 && !Screen::isPlain(bytes))
            return false;
    }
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
