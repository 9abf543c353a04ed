#pragma once

#include <vector>

#include "sort/line_source.h"
#include "sort/output_buffer.h"

namespace kelvora {

/// Writes the lines of all `sources`, each already sorted, as one sorted sequence.
void mergeLines(const std::vector<LineSource*>& sources, OutputBuffer& output);

}  // namespace kelvora
