/*
 * Throws a failure whose text ends with strerror's words for `error`.
 */
#include "sort/sort_failure.h"

#include <cstring>

namespace kelvora {

void raiseSortFailure(const std::string& what, int error, int fd) {
    throw SortFailure(what + ": " + std::strerror(error), error, fd);
}

}  // namespace kelvora
