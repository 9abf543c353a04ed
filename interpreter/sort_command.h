#pragma once

#include <string>
#include <vector>

#include "sort/sort_filter.h"

namespace kelvora {

/// SORT [/M:size]: the lines of `input` in collation order to `output`, within the memory budget
/// of `options` or of /M:. Messages go to `output`, to `error` only when `output` refuses them.
/// Returns the exit status (0 when the lines were sorted).
int sortCommand(const std::vector<std::string>& arguments, int input, int output, int error,
                SortOptions options);

}  // namespace kelvora
