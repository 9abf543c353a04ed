#pragma once

#include <string>
#include <vector>

#include "sort/sort_filter.h"

namespace kelvora {

/// SORT [/M:size]: the lines of `input` in collation order to `output`, within the memory budget
/// of `options` or of /M:. Its messages (a bad parameter, the reason a sort failed) go to
/// `error`, never into the sorted output; why it failed is also told on `reason` (see
/// tellReason). Returns the exit status (0 when the lines were sorted).
int sortCommand(const std::vector<std::string>& arguments, int input, int output, int error,
                SortOptions options, int reason = -1);

}  // namespace kelvora
