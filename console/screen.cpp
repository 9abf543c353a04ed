/*
 * Carries out the operations of an 80 by 25 text screen in memory. Written text is split into
 * control bytes, handled one by one, and runs of glyphs, copied into a plane of characters while a
 * second plane takes the attribute. Rows are reached through slots, so a scroll turns the slots
 * round and blanks one row. A full row leaves the cursor at column 81, and its line end is put off
 * until another glyph needs room. Changes to cells or cursor raise a version number.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "core/failure.h"
#include "core/sixteen_bytes.h"

namespace kelvora {

namespace {

constexpr std::uint8_t beepByte = 7;
constexpr std::uint8_t tabByte = 9;
constexpr std::uint8_t lineFeedByte = 10;
constexpr std::uint8_t homeByte = 11;
constexpr std::uint8_t clearByte = 12;
constexpr std::uint8_t returnByte = 13;
constexpr std::uint8_t rightByte = 28;
constexpr std::uint8_t leftByte = 29;
constexpr std::uint8_t upByte = 30;
constexpr std::uint8_t downByte = 31;

/// The ten bytes below 32 that act instead of showing a glyph.
constexpr std::uint32_t controlMask = (1u << beepByte) | (1u << tabByte) | (1u << lineFeedByte) |
                                      (1u << homeByte) | (1u << clearByte) | (1u << returnByte) |
                                      (1u << rightByte) | (1u << leftByte) | (1u << upByte) |
                                      (1u << downByte);

constexpr bool isControl(std::uint8_t byte) {
    return byte < 32 && ((controlMask >> byte) & 1u) != 0;
}

constexpr int fullRow = Screen::columns + 1;

/// The bytes that may be control bytes, tested one or sixteen at a time.
constexpr auto isBelow32 = [](auto bytes) { return bytes < 32; };

/// How many bytes at the start of `data` are not control bytes. Looks at eight bytes at a time,
/// since most text holds no byte below 32 at all.
std::size_t printableRunLength(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    std::size_t i = 0;
    while (i + 8 <= size) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        // Nonzero exactly when one of the eight bytes is below 32.
        if (((word - ones * 32) & ~word & ones * 128) == 0) {
            i += 8;
            continue;
        }
        // A byte below 32 may still be a glyph, such as 1, so the eight are tested singly; if none
        // is a control byte, i has reached end and the fast loop goes on.
        for (const std::size_t end = i + 8; i < end; ++i) {
            if (isControl(data[i]))
                return i;
        }
    }
    while (i < size && !isControl(data[i]))
        ++i;
    return i;
}

}  // namespace

Screen::Screen() {
    // Row 1 starts in slot 0 and row 25 in slot 24. The slots must stay a permutation of 0 to 24,
    // or two rows would share cells.
    std::iota(rowSlot_.begin(), rowSlot_.end(), std::uint8_t{0});
    characters_.fill(Cell{}.character);
    attributes_.fill(Cell{}.attribute);
}

void Screen::blankRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        // Looked up for each row, since rows next to each other on the screen need not be
        // neighbours in the planes after a scroll.
        const int at = index(row, 1);
        std::memset(&characters_[at], ' ', columns);
        std::memset(&attributes_[at], attribute_, columns);
    }
}

void Screen::clearScreen() {
    blankRows(1, rows);
    row_ = 1;
    column_ = 1;
    ++version_;
}

void Screen::clearWindow() {
    blankRows(top_, bottom_);
    row_ = top_;
    column_ = 1;
    ++version_;
}

void Screen::setColor(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
        throwFailure(ErrorCode::IllegalFunctionCall);
    foreground_ = foreground;
    background_ = background;
    // Foreground 20 on background 12 gives 4 * 16 + 4 + 128 = 196. foreground_ and background_
    // keep the numbers as given.
    attribute_ = static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 +
                                           (foreground >= 16 ? 128 : 0));
}

void Screen::locate(int row, int column) {
    if (!(inWindow(row) || row == rows) || column < 1 || column > columns)
        throwFailure(ErrorCode::IllegalFunctionCall);
    row_ = row;
    column_ = column;
    ++version_;
}

void Screen::setWindow(int top, int bottom) {
    if (top < 1 || top > bottom || bottom > rows)
        throwFailure(ErrorCode::IllegalFunctionCall);
    top_ = top;
    bottom_ = bottom;
    row_ = top;
    column_ = 1;
    ++version_;
}

void Screen::resetWindow() {
    top_ = 1;
    bottom_ = rows;
    row_ = 1;
    column_ = 1;
    ++version_;
}

void Screen::setCursor(int row, int column) {
    if (row < 1 || row > rows || column < 1 || column > fullRow)
        throwFailure(ErrorCode::IllegalFunctionCall);
    row_ = row;
    column_ = column;
    ++version_;
}

// With a window of rows 1 to 24, slots 0 to 23 turn by one place and row 25 keeps its own. In a
// window of one row nothing turns and the row is only blanked. The caller sets the cursor and
// raises version_.
void Screen::scrollWindow() {
    // The top row's cells come round as the new bottom row, blanked.
    std::rotate(rowSlot_.begin() + (top_ - 1), rowSlot_.begin() + top_, rowSlot_.begin() + bottom_);
    blankRows(bottom_, bottom_);
    ++scrolls_;
}

void Screen::writeLineEnd() {
    // From row 25 below a shorter window, the window scrolls and the cursor goes up to its bottom
    // row, so row_ never passes 25.
    if (row_ == bottom_ || (row_ == rows && bottom_ < rows)) {
        scrollWindow();
        row_ = bottom_;
    } else {
        ++row_;
    }
    column_ = 1;
    ++lineEnds_;
    ++version_;
}

void Screen::showScrolledWindow(std::span<const std::string_view> lastLines,
                                std::string_view partial, std::uint64_t scrolls) {
    blankRows(top_, bottom_);
    // With lastLines one fewer than the window's rows, the first goes on the top row. Neither that
    // count nor the 80-byte limit on each text is tested here, so the caller must keep both.
    int row = bottom_ - static_cast<int>(lastLines.size());
    for (std::string_view line : lastLines) {
        const int at = index(row++, 1);
        std::memcpy(&characters_[at], line.data(), line.size());
        std::memset(&attributes_[at], attribute_, line.size());
    }
    const int at = index(bottom_, 1);
    std::memcpy(&characters_[at], partial.data(), partial.size());
    std::memset(&attributes_[at], attribute_, partial.size());
    row_ = bottom_;
    column_ = 1 + static_cast<int>(partial.size());
    scrolls_ += scrolls;
    ++version_;
}

bool Screen::isPlain(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    // The bytes are looked at one by one only where one is below 32.
    return !holdsForAny(data, size, isBelow32) || printableRunLength(data, size) == size;
}

void Screen::putPrintable(std::uint8_t byte) {
    // The pending line end must come before the index is worked out, since column 81 lies outside
    // the row's 80 cells.
    if (column_ == fullRow)
        writeLineEnd();
    const int at = index(row_, column_);
    characters_[at] = byte;
    attributes_[at] = attribute_;
    ++column_;
}

void Screen::writeGlyph(std::uint8_t byte) {
    putPrintable(byte);
    ++version_;
}

void Screen::writeTab() {
    // Writes at least one space: column 8 goes to 9, and column 9 to 17. From column 81 it wraps
    // first and stops at column 9 of the next row.
    do {
        putPrintable(' ');
    } while ((column_ - 1) % 8 != 0);
}

void Screen::writeControl(std::uint8_t byte) {
    // Column 81 stands for the full row, whose visible cursor is on column 80; the moves start
    // from there.
    const int column = std::min(column_, columns);
    switch (byte) {
        case beepByte:
            beep();
            return;
        case tabByte:
            writeTab();
            break;
        case lineFeedByte:
        // Each of these two bytes is a full line end, so a 13 followed by a 10 moves two rows.
        case returnByte:
            writeLineEnd();
            break;
        case homeByte:
            row_ = top_;
            column_ = 1;
            break;
        case clearByte:
            blankRows(top_, bottom_);
            // Row 25 is blanked even when it lies outside the window, unlike in clearWindow.
            blankRows(rows, rows);
            row_ = top_;
            column_ = 1;
            break;
        case rightByte:
            if (column < columns) {
                column_ = column + 1;
            } else if (row_ < rows && inWindow(row_ + 1)) {
                ++row_;
                column_ = 1;
            }
            break;
        case leftByte:
            // From column 81 this gives 79, as the cursor is taken to stand on 80.
            if (column > 1) {
                column_ = column - 1;
            } else if (row_ > 1 && inWindow(row_ - 1)) {
                --row_;
                column_ = columns;
            }
            break;
        case upByte:
            // A step is taken only onto a row of the window: with rows 1 to 24, up leads from 25
            // to 24, but down does not lead back.
            if (row_ > 1 && inWindow(row_ - 1))
                --row_;
            break;
        case downByte:
            if (row_ < rows && inWindow(row_ + 1))
                ++row_;
            break;
    }
    ++version_;
}

void Screen::writeChar(std::uint8_t byte) {
    if (isControl(byte)) {
        writeControl(byte);
        return;
    }
    putPrintable(byte);
    ++version_;
}

void Screen::writeTextOverWholeScreen(std::string_view bytes) {
    const int top = top_;
    const int bottom = bottom_;
    top_ = 1;
    bottom_ = rows;
    // Only the window is put back afterwards; the cursor stays where the text ended, which may be
    // outside the window.
    writeText(bytes);
    top_ = top;
    bottom_ = bottom;
}

void Screen::writeText(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        if (isControl(data[i])) {
            writeControl(data[i]);
            ++i;
            continue;
        }
        const std::size_t runEnd = i + printableRunLength(data + i, size - i);
        while (i < runEnd) {
            // After this at least one column is free, so count is never 0 and the loop ends. A run
            // of 100 from column 1 is copied as 80 and, after the line end, 20.
            if (column_ == fullRow)
                writeLineEnd();
            const std::size_t room = static_cast<std::size_t>(fullRow - column_);
            const std::size_t count = std::min(room, runEnd - i);
            const int at = index(row_, column_);
            std::memcpy(&characters_[at], data + i, count);
            std::memset(&attributes_[at], attribute_, count);
            column_ += static_cast<int>(count);
            i += count;
        }
        ++version_;
    }
}

std::string Screen::rowText(int row) const {
    if (row < 1 || row > rows)
        throwFailure(ErrorCode::IllegalFunctionCall);
    std::string text(columns, ' ');
    for (int column = 1; column <= columns; ++column)
        text[column - 1] = static_cast<char>(cell(row, column).character);
    return text;
}

void Screen::setCursorShape(CursorShape shape) {
    if (shape == cursorShape_)
        return;
    cursorShape_ = shape;
    ++version_;
}

void Screen::beep() {
    ++beeps_;
    // Raised although no cell changes, so that a renderer skipping unchanged versions still comes
    // to the new beep.
    ++version_;
}

}  // namespace kelvora
