#include "core/memory_reserve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <new>
#include <string>

#include "testing/child_process.h"

namespace kelvora {

namespace {

/// What the handler did when called as operator new calls it once the system refuses: "thrown"
/// for std::bad_alloc, then whether the reserve is still held.
std::string refusal() {
    std::string seen;
    try {
        std::get_new_handler()();
        seen = "returned";
    } catch (const std::bad_alloc&) {
        seen = "thrown";
    }
    return seen + (memoryReserveHeld() ? " and held" : " and given back");
}

// A handler that returned would have operator new try again for ever; one that kept the reserve
// would leave the runtime nothing to throw in. In a child: the handler is the process's.
TEST(MemoryReserve, FirstRefusalGivesItBackAndEveryRefusalThrows) {
    const ChildEnd end = runInChild([](int report) {
        std::string seen = takeMemoryReserve() && memoryReserveHeld() ? "taken" : "not taken";
        seen += ", " + refusal();
        seen += ", " + refusal();
        return ::write(report, seen.data(), seen.size()) == static_cast<ssize_t>(seen.size()) ? 0
                                                                                              : 1;
    });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.report, "taken, thrown and given back, thrown and given back");
}

}  // namespace

}  // namespace kelvora
