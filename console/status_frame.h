#pragma once

namespace kelvora {

class Console;

/// Draws the separator rows 13 and 24 (character 205 in 15 on 0) and makes rows 14 to 23 the text
/// window, leaving the cursor at row 14, column 1 and the colour 11 on 0. Never scrolls.
void drawStatusFrame(Console& console);

}  // namespace kelvora
