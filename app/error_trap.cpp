/*
 * Turns an error code into a message on the screen and the point where the run continues. lineFor
 * holds the whole decision, and reportFailure only prints what it chose.
 */
#include "app/error_trap.h"

#include <string_view>

#include "console/console.h"
#include "console/print.h"

namespace kelvora {

namespace {

struct TrapLine {
    int column;
    std::string_view message;
    Continuation then;
};

TrapLine lineFor(ErrorCode code) {
    switch (code) {
        case ErrorCode::BadFileName:
            return {10, "* * Error - invalid file name", Continuation::ListingStage};
        case ErrorCode::DiskNotReady:
            return {10, "* * ERROR * * Disk Drive not ready", Continuation::ListingStage};
        case ErrorCode::FileNotFound:
        case ErrorCode::PathNotFound:
            return {10, "* * ERROR * * File or pathname not found", Continuation::End};
        case ErrorCode::InputPastEndOfFile:
            return {15, "* * * ERROR  - File not found - check file name",
                    Continuation::TitleScreen};
        // Every code without a case of its own ends here, disk full (61) and path/file access (75)
        // among them.
        default:
            return {5, " dont know the error", Continuation::ListingWriter};
    }
}

}  // namespace

Continuation reportFailure(Console& console, ErrorCode code) {
    const TrapLine line = lineFor(code);
    // Comes before locate, so that row 23 is addressed on the full screen and not within a smaller
    // text window.
    console.resetWindow();
    console.locate(23, line.column);
    printText(console, line.message, Separator::LineEnd);
    return line.then;
}

}  // namespace kelvora
