/*
 * Hands the bytes to writeAll and raises a nonzero error from it as a write failure.
 */
#include "lists/standard_output.h"

#include "core/os_error.h"
#include "core/system_io.h"

namespace kelvora {

void writeStandardOutput(int output, std::string_view bytes) {
    if (const int error = writeAll(output, bytes).error())
        raiseOsError(FileOperation::Write, error, "standard output");
}

}  // namespace kelvora
