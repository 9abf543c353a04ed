#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kelvora {

/// Copies `count` bytes of a field from `from` to `to` as a work-file line carries them: every byte
/// as it stands except a double quote, written as an apostrophe, and bytes 10, 13 and 26, written
/// as spaces: each would end the field, the line or the file early when read back or sorted. The
/// two ranges do not overlap.
void copyFieldBytes(char* to, const char* from, std::size_t count);

/// Hands one work-file line to `sink` in order: each field quoted, the fields joined by commas,
/// then CR LF. `sink.text(bytes)` takes bytes to be written as they stand, `sink.field(bytes)` the
/// bytes of a field, to be written through copyFieldBytes.
template <typename Sink>
void emitWorkLine(std::span<const char> field1, std::span<const char> field2,
                  std::span<const char> field3, Sink& sink) {
    sink.text("\"");
    sink.field(field1);
    sink.text("\",\"");
    sink.field(field2);
    sink.text("\",\"");
    sink.field(field3);
    sink.text("\"\r\n");
}

/// One work-file line as a string.
std::string workLine(std::span<const char> field1, std::span<const char> field2,
                     std::span<const char> field3);

}  // namespace kelvora
