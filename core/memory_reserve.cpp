#include "core/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelvora {

namespace {

/// The runtime's exception object takes under 200 bytes, the way out's failure and lines little
/// more: many times that, and still small enough to come out of the heap the program starts with,
/// so that it hardly raises the least memory a program runs in.
constexpr std::size_t reserveSize = 16 * 1024;

/// The reserve while it is held; null once it has been given back.
void* reserve = nullptr;

[[noreturn]] void spendReserve() {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

}  // namespace

bool takeMemoryReserve() {
    // malloc, not new: a refusal here is an answer, not an exception there may be no room for.
    reserve = std::malloc(reserveSize);
    if (reserve == nullptr)
        return false;
    std::set_new_handler(spendReserve);
    return true;
}

bool memoryReserveHeld() {
    return reserve != nullptr;
}

}  // namespace kelvora
