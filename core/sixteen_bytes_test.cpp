#include "core/sixteen_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kelvora {

namespace {

constexpr auto below32 = [](auto b) { return b < 32; };
constexpr auto quoteOrZero = [](auto b) { return (b == std::uint8_t{'"'}) | (b == 0); };
constexpr auto above127 = [](auto b) { return b > 127; };

constexpr auto dotsForControls = [](auto b) { return replaced(b, b < 32, std::uint8_t{'.'}); };
constexpr auto twoReplacements = [](auto b) {
    b = replaced(b, b == std::uint8_t{'"'}, std::uint8_t{'\''});
    return replaced(b, (b == 10) | (b == 13) | (b == 26), std::uint8_t{' '});
};

/// The bytes to scan, placed one to three bytes past a sixteen-byte boundary so that no load is
/// aligned, with guard bytes around the input and the output that differ, so that a read or a
/// write outside the range shows.
struct Run {
    Run(const std::string& bytes, std::size_t shift)
        : input(bytes.size() + 32, 'i'), output(bytes.size() + 32, 'o'), shift(shift) {
        input.replace(shift, bytes.size(), bytes);
        size = bytes.size();
    }
    const char* in() const { return input.data() + shift; }
    char* out() { return output.data() + shift; }

    std::string input;
    std::string output;
    std::size_t shift;
    std::size_t size = 0;
};

template <class Test>
void expectTestsAgree(const std::string& bytes, const char* name, Test test) {
    for (std::size_t shift = 1; shift <= 3; ++shift) {
        Run fast(bytes, shift);
        Run slow(bytes, shift);
        SCOPED_TRACE(std::string(name) + ", " + std::to_string(bytes.size()) + " bytes, shifted " +
                     std::to_string(shift));
        EXPECT_EQ(lengthBeforeFirst(fast.in(), fast.size, test),
                  plain::lengthBeforeFirst(slow.in(), slow.size, test));
        EXPECT_EQ(holdsForAny(fast.in(), fast.size, test),
                  plain::holdsForAny(slow.in(), slow.size, test));
        EXPECT_EQ(copyAndTest(fast.out(), fast.in(), fast.size, test),
                  plain::copyAndTest(slow.out(), slow.in(), slow.size, test));
        EXPECT_EQ(fast.output, slow.output);
    }
}

template <class Map>
void expectMapsAgree(const std::string& bytes, const char* name, Map map) {
    for (std::size_t shift = 1; shift <= 3; ++shift) {
        Run fast(bytes, shift);
        Run slow(bytes, shift);
        copyMapped(fast.out(), fast.in(), fast.size, map);
        plain::copyMapped(slow.out(), slow.in(), slow.size, map);
        EXPECT_EQ(fast.output, slow.output)
            << name << ", " << bytes.size() << " bytes, shifted " << shift;
    }
}

void expectAllAgree(const std::string& bytes) {
    expectTestsAgree(bytes, "below 32", below32);
    expectTestsAgree(bytes, "quote or zero", quoteOrZero);
    expectTestsAgree(bytes, "above 127", above127);
    expectMapsAgree(bytes, "dots for controls", dotsForControls);
    expectMapsAgree(bytes, "two replacements", twoReplacements);
}

// Every byte value in every place of runs that end inside a block, on a block's end, and one
// past it: a lane read in the wrong order, a tail left out or looked at twice shows here.
TEST(SixteenBytes, EveryByteInEveryPlaceAsOneByteAtATime) {
    for (const std::size_t size : {1, 15, 16, 17, 33}) {
        for (std::size_t at = 0; at < size; ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string bytes(size, 'a');
                bytes[at] = static_cast<char>(value);
                expectAllAgree(bytes);
                if (testing::Test::HasFailure())
                    return;
            }
        }
    }
}

// Runs of every length up to five blocks, with several marked bytes (or none) anywhere.
TEST(SixteenBytes, RandomRunsAsOneByteAtATime) {
    std::mt19937 random(31);
    const std::string alphabet = std::string("abc \"\x7f\x80\xff\x1f\r\n\x1a", 13) + '\0';
    for (std::size_t size = 0; size <= 80; ++size) {
        for (int round = 0; round < 40; ++round) {
            std::string bytes(size, 'x');
            const int marks = static_cast<int>(random() % 4);
            for (int i = 0; i < marks && size > 0; ++i)
                bytes[random() % size] = alphabet[random() % alphabet.size()];
            expectAllAgree(bytes);
            if (testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace

}  // namespace kelvora
