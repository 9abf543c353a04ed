#pragma once

#include <span>
#include <string>

/// One work-file line: each field quoted, the fields joined by commas, then CR LF. Every byte
/// is written as it stands except a double quote, written as an apostrophe, and byte 26, written
/// as a space: either would end the field or the file early when read back.
std::string workLine(std::span<const char> field1, std::span<const char> field2,
                     std::span<const char> field3);
