/*
 * Compares whole diagnostic lines, line feed included, for failures that carry different sets of
 * parts, and then for one that follows another.
 */
#include "app/diagnostic_line.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kelvora {

namespace {

// The rows leave out the file, the reason or both: with ENOENT and an empty name the system's text
// comes straight after the error's name. Code 200 shows that an unknown number is still printed.
// The system texts are those of the C locale.
TEST(DiagnosticLine, CodeNameThenTheFileAndTheSystemsReason) {
    const struct {
        Failure failure;
        const char* line;
    } cases[] = {
        {Failure(ErrorCode::BadFileName), "kelvora: error 64: Bad file name\n"},
        {Failure(ErrorCode::InputPastEndOfFile), "kelvora: error 62: Input past end of file\n"},
        {Failure(ErrorCode::PathFileAccessError, EACCES, "dir.lst"),
         "kelvora: error 75: Path/File access error: dir.lst: Permission denied\n"},
        {Failure(ErrorCode::DiskFull, 0, "sortdir"), "kelvora: error 61: Disk full: sortdir\n"},
        {Failure(ErrorCode::IllegalFunctionCall, ENOENT, ""),
         "kelvora: error 5: Illegal function call: No such file or directory\n"},
        {Failure(ErrorCode::DiskMediaError), "kelvora: error 72: Disk-media error\n"},
        {Failure(ErrorCode::PathFileAccessError, "sortdir", "is a symbolic link"),
         "kelvora: error 75: Path/File access error: sortdir: is a symbolic link\n"},
        {Failure(static_cast<ErrorCode>(200)), "kelvora: error 200: Unknown error\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diagnosticLine(c.failure), c.line);
}

TEST(DiagnosticLine, AFollowingFailureNamesTheCodeItFollows) {
    // The second argument comes from followedError, so the two functions are checked together: 5
    // becomes "error 5" and then "(follows error 5)".
    EXPECT_EQ(diagnosticLine(Failure(ErrorCode::BadFileNameOrNumber, "", "channel 2 is not open"),
                             followedError(ErrorCode::IllegalFunctionCall)),
              "kelvora: error 52: Bad file name or number: channel 2 is not open (follows error "
              "5)\n");
}

}  // namespace

}  // namespace kelvora
