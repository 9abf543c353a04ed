#pragma once

#include <span>
#include <string_view>

#include "files/byte_source.h"

namespace kelvora {

/// Reads one value of a work-file line into `destination`: its first bytes up to the width,
/// then spaces. Raises 62 when the value would begin at end of data, naming `fileName` (the
/// source's file as the program named it).
void readValue(ByteSource& source, std::span<char> destination, std::string_view fileName = {});

/// Reads the three values of a work-file line into the fields, as three readValue calls would.
/// A line as the work files hold them (each value quoted and exactly as wide as its field, the
/// values joined by commas, CR LF at the end) is taken whole from the window at hand.
void readValues(ByteSource& source, std::span<char> field1, std::span<char> field2,
                std::span<char> field3, std::string_view fileName = {});

}  // namespace kelvora
