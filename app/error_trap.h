#pragma once

#include "app/continuation.h"
#include "core/failure.h"

namespace kelvora {

class Console;

/// The trap's own steps: resets the text window, prints the message for `code` on row 23 in the
/// current colour (the rest of the row stays as it was) and says where the run goes on.
Continuation reportFailure(Console& console, ErrorCode code);

}  // namespace kelvora
