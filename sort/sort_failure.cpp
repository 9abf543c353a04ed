#include "sort/sort_failure.h"

#include <cstring>

namespace kelvora {

void raiseSortFailure(const std::string& what, int error) {
    throw SortFailure(what + ": " + std::strerror(error));
}

}  // namespace kelvora
