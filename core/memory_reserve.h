#pragma once

namespace kelvora {

/// Memory held back from the start of a program for the moment the system refuses it: the C++
/// runtime needs a little to throw std::bad_alloc at all, and the program's way out (its message,
/// its files closed, the terminal put back) a little more. Without it, a refusal that comes before
/// the runtime has room of its own ends the process by std::terminate instead of as out of
/// memory.

/// Takes the reserve and sets the new-handler that spends it: the first allocation the system
/// refuses gives the reserve back and fails with std::bad_alloc, and so does every one after.
/// Called first in main, before anything allocates; false when the reserve cannot be had, which
/// leaves nothing taken, nothing set and the process as it was.
bool takeMemoryReserve();

/// Whether the reserve is taken and not yet given back.
bool memoryReserveHeld();

}  // namespace kelvora
