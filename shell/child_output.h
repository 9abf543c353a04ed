#pragma once

#include <string_view>

namespace kelvora {

class Screen;

/// Puts what a command prints onto the screen from the cursor, by the screen's own rules for
/// control bytes but over the whole screen, as the system shows a program's output: the text
/// window neither confines nor scrolls it. A carriage return directly followed by a line feed is
/// one line end, not two.
class ChildOutput {
  public:
    explicit ChildOutput(Screen& screen) : screen_(screen) {}
    /// The next bytes the command wrote; a pair may be split across two calls.
    void write(std::string_view bytes);

  private:
    Screen& screen_;
    bool afterCarriageReturn_ = false;
};

}  // namespace kelvora
