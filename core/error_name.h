#pragma once

#include <string_view>

#include "core/error_code.h"

namespace kelvora {

/// The code's meaning text from the error table ("Bad file name" for 64); "Unknown error" for a
/// value the table does not name.
std::string_view errorName(ErrorCode code);

}  // namespace kelvora
