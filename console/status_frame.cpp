/*
 * Prints two full-width rules around rows 14 to 23, then confines later text to the rows between
 * them.
 */
#include "console/status_frame.h"

#include <string>

#include "console/console.h"
#include "console/print.h"

namespace kelvora {

void drawStatusFrame(Console& console) {
    const std::string rule(80, '\xCD');
    console.setColor(15, 0);
    console.locate(13, 1);
    printText(console, rule, Separator::Nothing);
    console.locate(24, 1);
    printText(console, rule, Separator::Nothing);
    console.setColor(11, 0);
    // The window is narrowed last, since row 13 would then lie outside it; this also puts the
    // cursor at row 14, column 1.
    console.setWindow(14, 23);
}

}  // namespace kelvora
