#pragma once

#include <array>
#include <cstddef>

#include "console/keyboard.h"

namespace kelvora {

/// The keyboard when standard input is not a terminal: every byte read is one typed key.
/// 13 and 10 are Enter, 8 and 127 Backspace, 9 Tab, 27 Esc, any other byte its character (3 is
/// Ctrl+C). End of input and read errors give no key; input that is non-blocking is waited for.
class ByteKeyboard : public Keyboard {
  public:
    /// Reads from `fd`, which stays owned by the caller.
    explicit ByteKeyboard(int fd) : fd_(fd) {}

    std::optional<Key> nextKey() override;
    /// Keeps every byte: redirected input holds the whole script of keys, not keys typed ahead,
    /// and what a discard dropped would depend on how the reads happened to be split.
    void discardPending() override {}

  private:
    int fd_;
    std::array<unsigned char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

}  // namespace kelvora
