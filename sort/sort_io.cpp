#include "sort/sort_io.h"

#include "core/system_io.h"
#include "sort/sort_failure.h"

namespace kelvora {

void writeAllOrFail(int fd, std::string_view bytes, const char* what) {
    if (const int error = writeAll(fd, bytes))
        raiseSortFailure(what, error);
}

std::size_t readOrFail(int fd, char* buffer, std::size_t size, const char* what, long long offset) {
    const long long count = readRetrying(fd, buffer, size, offset);
    if (count < 0)
        raiseSortFailure(what, static_cast<int>(-count));
    return static_cast<std::size_t>(count);
}

}  // namespace kelvora
