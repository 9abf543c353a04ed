#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen.h"

namespace kelvora {

/// Lines of plain text written into the text window from column 1 of one of its rows, held back
/// from the screen model until someone looks at it. Of a long run of such lines only the last few
/// can still be seen, so the model is given just those, and the window's state comes out exactly
/// as writing every line would have left it. Plain: no control byte, at most a row long.
class HeldLines {
  public:
    /// How many of the last lines are kept: enough that every row of a window of any height has
    /// scrolled in afresh once more lines than this were written (twice the rows), and a power of
    /// two, so that finding a line's place costs nothing.
    static constexpr int kept = 64;
    static_assert(kept >= 2 * Screen::rows && (kept & (kept - 1)) == 0);

    /// Whether `bytes` can begin held lines on `screen`: the cursor at column 1 of a row of the
    /// window, and `bytes` plain.
    static bool canBegin(const Screen& screen, std::string_view bytes);

    bool holding() const { return holding_; }
    /// Starts holding lines at the cursor of `screen`; canBegin() said yes.
    void begin(const Screen& screen);
    /// Adds `bytes` to the current line; false, changing nothing, when they are not plain or do
    /// not fit in the row.
    bool append(std::string_view bytes);
    /// Ends the current line.
    void endLine();
    /// The columns the current line takes.
    int lineLength() const { return lengths_[slot(lines_)]; }
    /// Lines ended since begin().
    std::uint64_t lines() const { return lines_; }
    /// Writes what is held onto `screen`, which has not changed since begin(), and holds nothing.
    void release(Screen& screen);

  private:
    static int slot(std::uint64_t line) { return static_cast<int>(line & (kept - 1)); }
    std::string_view text(std::uint64_t line) const {
        return {texts_[slot(line)].data(), static_cast<std::size_t>(lengths_[slot(line)])};
    }

    std::array<std::array<char, Screen::columns>, kept> texts_{};
    std::array<int, kept> lengths_{};
    std::uint64_t lines_ = 0;
    int startRow_ = 0;
    bool holding_ = false;
};

}  // namespace kelvora
