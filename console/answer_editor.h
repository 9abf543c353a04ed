#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/key.h"

namespace kelvora {

class Screen;

/// The state of one answer being typed, fed one key at a time. Every change is shown on the
/// screen at once, from the cell where the answer began, wrapping like any output; the screen
/// cursor follows the editing position.
class AnswerEditor {
  public:
    static constexpr std::size_t maxLength = 255;

    enum class Outcome { Editing, Entered, Break };

    /// Starts an empty answer at the screen's cursor, in overwrite mode, the cursor shown.
    explicit AnswerEditor(Screen& screen);

    Outcome feed(Key key);

    const std::string& text() const { return text_; }
    /// The editing position: 0 to the answer's length.
    std::size_t cursor() const { return cursor_; }
    bool insertMode() const { return insert_; }

    /// Puts the screen cursor behind the answer's last character.
    void moveBehindAnswer();

  private:
    struct Place {
        int row;
        int column;
        bool visible = true;  ///< false once scrolled off the top of the window
    };

    bool typeCharacter(std::uint8_t byte);
    void typeTab();
    void erase(std::size_t from, std::size_t count);
    void wordLeft();
    void wordRight();
    void toggleInsert();
    void refuse();

    void show();
    void showAt(std::size_t index, std::uint8_t byte);
    void placeCursor(std::size_t index);
    Place placeAfter(std::size_t count) const;

    Screen& screen_;
    std::string text_;
    std::size_t cursor_ = 0;
    bool insert_ = false;
    Place start_;
    /// The cells the answer has taken on the screen so far, one per character position.
    std::vector<Place> cells_;
    /// How many of those cells show a character of the answer; the rest have been blanked.
    std::size_t shown_ = 0;
};

}  // namespace kelvora
