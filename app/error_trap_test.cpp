/*
 * Runs reportFailure on a console without a real display and reads the result back from its
 * screen: the message, its colour, the rest of the row, the window and the cursor. A separate test
 * ties the error codes of failed backup copies to the continuation that 75 gets.
 */
#include "app/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "console/console.h"
#include "protection/backup_check.h"
#include "testing/null_display.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

// One error code with the column, text and continuation expected for it; the column counts from 1.
struct TrapCase {
    int code;
    int column;
    std::string message;
    Continuation then;
};

// PrintToString puts the message in quotes, which makes the leading blank of " dont know the
// error" visible.
void PrintTo(const TrapCase& c, std::ostream* out) {
    *out << "error " << c.code << ": " << ::testing::PrintToString(c.message) << " at column "
         << c.column;
}

class Trap : public ::testing::TestWithParam<TrapCase> {};

TEST_P(Trap, PrintsItsLineOnRow23AndPicksTheContinuation) {
    NullDisplay display;
    ScriptedKeyboard keys;
    Console console(display, keys);
    // Fills row 23 with '#' in one colour, then sets a window that ends at row 20 and another
    // colour, so that a skipped window reset, a cleared row or a wrong colour would show.
    console.locate(23, 1);
    console.setColor(11, 0);
    console.writeBytes(std::string(80, '#'));
    console.setWindow(14, 20);
    console.setColor(1, 7);

    const Continuation then = reportFailure(console, static_cast<ErrorCode>(GetParam().code));

    const Screen& screen = console.screen();
    const std::string& message = GetParam().message;
    EXPECT_EQ(then, GetParam().then);
    // Columns count from 1 and string positions from 0: column 10 is position 9.
    EXPECT_EQ(
        screen.rowText(23).substr(static_cast<std::size_t>(GetParam().column - 1), message.size()),
        message);
    // Foreground 1 on background 7 is 7 * 16 + 1 = 113, the colour set last.
    EXPECT_EQ(screen.cell(23, GetParam().column).attribute, 113);
    // For code 64 the message takes 29 characters from column 10, so 80 - 9 - 29 = 42 '#' must be
    // left.
    EXPECT_EQ(
        screen.rowText(23).substr(static_cast<std::size_t>(GetParam().column - 1) + message.size()),
        std::string(80 - (GetParam().column - 1) - message.size(), '#'));
    EXPECT_EQ(screen.windowTop(), 1);
    EXPECT_EQ(screen.windowBottom(), 25);
    // The line end after the message moves the cursor to the start of the next row.
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

// Test names are made from the codes and must be unique, so a code can have only one row.
INSTANTIATE_TEST_SUITE_P(
    Codes, Trap,
    ::testing::Values(
        TrapCase{64, 10, "* * Error - invalid file name", Continuation::ListingStage},
        TrapCase{71, 10, "* * ERROR * * Disk Drive not ready", Continuation::ListingStage},
        TrapCase{53, 10, "* * ERROR * * File or pathname not found", Continuation::End},
        TrapCase{76, 10, "* * ERROR * * File or pathname not found", Continuation::End},
        TrapCase{62, 15, "* * * ERROR  - File not found - check file name",
                 Continuation::TitleScreen},
        TrapCase{5, 5, " dont know the error", Continuation::ListingWriter},
        TrapCase{61, 5, " dont know the error", Continuation::ListingWriter},
        TrapCase{200, 5, " dont know the error", Continuation::ListingWriter}),
    [](const auto& info) { return "Code" + std::to_string(info.param.code); });

// A backup copy that failed raises the code of its system error, and the run goes on from it
// as from 75 whatever the error.
TEST(Trap, AFailedBackupGoesOnAs75Does) {
    NullDisplay display;
    ScriptedKeyboard keys;
    Console console(display, keys);
    const Continuation as75 = reportFailure(console, ErrorCode::PathFileAccessError);
    // The copies raise different codes, as the four checks below show, yet each must go on as 75
    // does. Giving one of those codes its own case in lineFor with another continuation would fail
    // here.
    for (int error = 1; error < 134; ++error)
        EXPECT_EQ(reportFailure(console, copyFailureCode(error)), as75) << std::strerror(error);
    EXPECT_EQ(copyFailureCode(EIO), ErrorCode::DeviceIoError);
    EXPECT_EQ(copyFailureCode(EROFS), ErrorCode::PermissionDenied);
    EXPECT_EQ(copyFailureCode(ENOSPC), ErrorCode::DiskFull);
    EXPECT_EQ(copyFailureCode(EACCES), ErrorCode::PathFileAccessError);
}

}  // namespace

}  // namespace kelvora
