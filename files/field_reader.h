#pragma once

#include <span>
#include <string_view>

#include "files/byte_source.h"

namespace kelvora {

/// Reads one value of a work-file line into `destination`: its first bytes up to the width,
/// then spaces. Raises 62 when the value would begin at end of data, naming `fileName` (the
/// source's file as the program named it).
void readValue(ByteSource& source, std::span<char> destination, std::string_view fileName = {});

}  // namespace kelvora
