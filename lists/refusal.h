#pragma once

#include <string>

namespace kelvora {

/// Why a command refuses its input or its list, in words for standard error.
struct Refusal {
    std::string reason;
};

}  // namespace kelvora
