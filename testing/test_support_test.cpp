#include "testing/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace kelvora {

namespace {

// Every number a child reports comes back as it was, those above 127 included: the set-up
// refusal (250) among them, so that a test that cannot set itself up skips.
TEST(CodesInChild, CarriesEveryNumberFrom0To255) {
    std::vector<int> numbers(256);
    std::iota(numbers.begin(), numbers.end(), 0);
    EXPECT_EQ(codesInChild([&] { return numbers; }), numbers);
    EXPECT_TRUE(setupRefused(codesInChild([] { return std::vector<int>{childSetupRefused}; })));
    EXPECT_FALSE(setupRefused(codesInChild([] { return std::vector<int>{childSetupRefused, 0}; })));
}

TEST(CodesInChild, ChildThatThrowsOrDiesReportsAnUnexpectedFailure) {
    const std::vector<int> unexpected{childUnexpectedFailure};
    EXPECT_EQ(codesInChild([]() -> std::vector<int> { throw std::runtime_error("x"); }),
              unexpected);
    EXPECT_EQ(codesInChild([]() -> std::vector<int> { ::_exit(0); }), unexpected);
    EXPECT_EQ(codesInChild([] { return std::vector<int>{}; }), unexpected);
}

}  // namespace

}  // namespace kelvora
