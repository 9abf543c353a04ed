/*
 * Reads keys from real pipes through ByteKeyboard and checks how bytes map to keys, that
 * discarding drops nothing, that reading goes on past one buffer, and that end of input and read
 * errors both surface as InputPastEndOfFile.
 */
#include "console/byte_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/failure.h"

namespace kelvora {

namespace {

/// A pipe holding `bytes`, its writing end closed so that reading ends after them.
class BytePipe {
  public:
    // Writes everything before anyone reads, so the bytes must fit into the pipe's own buffer or
    // the write would block.
    explicit BytePipe(const std::string& bytes) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        readEnd_ = ends[0];
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(ends[1]);
    }
    ~BytePipe() { ::close(readEnd_); }
    int fd() const { return readEnd_; }

  private:
    int readEnd_ = -1;
};

// Gives the code of the Failure that reading threw, or 0 when a key came; that key is consumed.
ErrorCode codeOfNextRead(ByteKeyboard& keyboard) {
    try {
        keyboard.readKey();
    } catch (const Failure& failure) {
        return failure.code();
    }
    return ErrorCode{0};
}

TEST(ByteKeyboardTest, EachByteIsOneKey) {
    // The length is given because the bytes contain a 0, where a plain C string would end.
    const std::string bytes("a\r\n\b\x7f\t\x1b\x03\x0e\xcd\0Z", 12);
    const Key expected[] = {
        Key::character('a'),
        Key::named(Key::Kind::Enter),
        Key::named(Key::Kind::Enter),
        Key::named(Key::Kind::Backspace),
        Key::named(Key::Kind::Backspace),
        Key::named(Key::Kind::Tab),
        Key::named(Key::Kind::Escape),
        Key::character(3),
        Key::character(14),
        Key::character(0xcd),
        Key::character(0),
        Key::character('Z'),
    };
    BytePipe pipe(bytes);
    ByteKeyboard keyboard(pipe.fd());
    for (const Key& key : expected)
        EXPECT_EQ(keyboard.readKey(), key);
    EXPECT_EQ(codeOfNextRead(keyboard), ErrorCode::InputPastEndOfFile);
    // Asked again, the end of input must be reported again.
    EXPECT_EQ(codeOfNextRead(keyboard), ErrorCode::InputPastEndOfFile);
}

TEST(ByteKeyboardTest, DiscardKeepsTheScriptedBytes) {
    BytePipe pipe("xy");
    ByteKeyboard keyboard(pipe.fd());
    EXPECT_EQ(keyboard.readKey(), Key::character('x'));
    keyboard.discardPending();
    EXPECT_EQ(keyboard.readKey(), Key::character('y'));
}

TEST(ByteKeyboardTest, ReadsMoreThanOneBufferFull) {
    std::string bytes;
    // 10000 bytes need at least three reads of 4096, and the repeating alphabet exposes a byte
    // lost or doubled between them.
    for (int i = 0; i < 10000; ++i)
        bytes.push_back(static_cast<char>('a' + i % 26));
    BytePipe pipe(bytes);
    ByteKeyboard keyboard(pipe.fd());
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(keyboard.readKey(), Key::character(static_cast<std::uint8_t>('a' + i % 26)))
            << "byte " << i;
    EXPECT_EQ(codeOfNextRead(keyboard), ErrorCode::InputPastEndOfFile);
}

TEST(ByteKeyboardTest, ReadErrorEndsTheInput) {
    // Reading from descriptor -1 fails with EBADF, which is not a reason to wait, so the keyboard
    // gives no key.
    ByteKeyboard keyboard(-1);
    EXPECT_EQ(codeOfNextRead(keyboard), ErrorCode::InputPastEndOfFile);
}

}  // namespace

}  // namespace kelvora
