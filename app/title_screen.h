#pragma once

#include "names/list_names.h"

namespace kelvora {

class Console;

/// Draws the title over whatever the screen shows, asks for the list name and returns the run's
/// names for it ("dir" for an empty answer, which is then shown at row 10, column 68).
ListNames runTitleScreen(Console& console);

}  // namespace kelvora
