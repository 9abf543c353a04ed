#pragma once

#include <cstddef>
#include <string>

namespace kelvora {

/// Where in the CSV input something lies, for a refusal: "line 3", or "line 3, field 2 (second
/// text)" when `field` (counted from 1) is given; fields beyond the third have no name.
std::string inputPlace(long long line, std::size_t field = 0);

}  // namespace kelvora
