#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/key_decoder.h"

namespace kelvora {

/// What the terminal description of $TERM says about the terminal.
struct TerminalDescription {
    /// The key strings it gives for the keys the answer editor knows.
    std::vector<KeyString> keys;
    /// How many colours it can show (0 when the description names none); nothing when there is no
    /// description.
    std::optional<int> colours;
    /// When the description can set the cursor's shape (Ss): what puts the terminal's own shape
    /// back (Se, or Ss with style 0 when it gives no Se). Nothing when it cannot.
    std::optional<std::string> cursorShapeReset;
};

/// Reads the description of the terminal on `fd`; an empty one when $TERM has none.
TerminalDescription readTerminalDescription(int fd);

}  // namespace kelvora
