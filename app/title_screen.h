#pragma once

#include <string>

namespace kelvora {

class Console;

/// Draws the title over whatever the screen shows, asks for the list name and returns it ("dir"
/// for an empty answer, which is then shown at row 10, column 68).
std::string runTitleScreen(Console& console);

}  // namespace kelvora
