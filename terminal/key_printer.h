#pragma once

#include <string_view>

namespace kelvora {

/// Shows what the program makes of each key the terminal sends, so that a key that does not
/// work can be reported with the bytes behind it; Ctrl+C ends it. The keys come from the
/// program's own terminal keyboard, escape timeout included. `caller` starts the complaint when
/// standard input or output is not a terminal. The exit status: 0, or 1 without a terminal.
int runKeyPrinter(std::string_view caller);

}  // namespace kelvora
