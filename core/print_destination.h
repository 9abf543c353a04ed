#pragma once

#include <cstdint>
#include <string_view>

namespace kelvora {

/// Where a print statement writes: the screen, or a text output channel.
class PrintDestination {
  public:
    virtual ~PrintDestination() = default;
    /// Characters already on the current line (screen: cursor column - 1, 0 to 80; text channel:
    /// bytes of value 32 or more since the last byte 13).
    virtual int position() const = 0;
    /// Line width; 0 means unlimited (a text channel).
    virtual int width() const = 0;
    /// Writes the bytes in order, each as the destination writes one byte.
    virtual void writeBytes(std::string_view bytes) = 0;
    /// The destination's line end.
    virtual void writeLineEnd() = 0;
};

}  // namespace kelvora
