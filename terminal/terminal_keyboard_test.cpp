/*
 * Runs one test against two Keyboard implementations, each built by a factory from the read end of
 * a slow pipe. The test body sees only the Keyboard interface, so both must give the same keys and
 * the same end of input.
 */
#include "terminal/terminal_keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/byte_keyboard.h"
#include "testing/slow_pipe.h"

namespace kelvora {

namespace {

struct KeyboardKind {
    std::string name;
    std::function<std::unique_ptr<Keyboard>(int fd)> make;
};

// GoogleTest finds this overload by its argument's type and prints the name where it would
// otherwise dump the object's bytes.
void PrintTo(const KeyboardKind& kind, std::ostream* os) {
    *os << kind.name;
}

class NonBlockingInput : public ::testing::TestWithParam<KeyboardKind> {};

// Keys that arrive a while apart on input opened non-blocking: every one of them is read, and
// only the writer's close ends the input.
TEST_P(NonBlockingInput, IsWaitedForUntilItReallyEnds) {
    SlowPipe pipe({"a", "b\r", "c"}, std::chrono::milliseconds(60));
    const std::unique_ptr<Keyboard> keyboard = GetParam().make(pipe.fd());
    // Three writes make four keys: "b\r" arrives in one piece, so its Enter must be kept for the
    // following call.
    const Key expected[] = {Key::character('a'), Key::character('b'), Key::named(Key::Kind::Enter),
                            Key::character('c')};
    for (const Key& key : expected)
        EXPECT_EQ(keyboard->nextKey(), key);
    EXPECT_EQ(keyboard->nextKey(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboards, NonBlockingInput,
    ::testing::Values(KeyboardKind{"Bytes",
                                   [](int fd) { return std::make_unique<ByteKeyboard>(fd); }},
                      KeyboardKind{"Terminal",
                                   [](int fd) {
                                       // No key strings are needed, since the input holds plain
                                       // characters and a carriage return only.
                                       return std::make_unique<TerminalKeyboard>(
                                           fd, KeyDecoder({}, false));
                                   }}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
