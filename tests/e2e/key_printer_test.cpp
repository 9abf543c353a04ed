// The key printer in a real terminal: what it shows for the bytes a terminal sends.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "testing/built_programs.h"
#include "testing/run_environment.h"
#include "tests/e2e/terminal_session.h"

namespace kelvora {

namespace {

TEST(KeyPrinter, NamesTheKeysTypedAndEndsOnCtrlC) {
    TerminalSession session({{keyPrinterPath()}, "/tmp", terminalEnvironment()});
    ASSERT_TRUE(session.waitForText("Ctrl+C ends")) << session.screen().text();
    session.type("\x1b[1;5D");
    ASSERT_TRUE(session.waitForText("Ctrl+Left")) << session.screen().text();
    EXPECT_TRUE(session.waitForText("bytes 1b 5b 31 3b 35 44")) << session.screen().text();
    session.type("\x1b[15~");
    ASSERT_TRUE(session.waitForText("F5")) << session.screen().text();
    session.type("\x03");
    ASSERT_TRUE(session.waitForExit()) << session.screen().text();
    ASSERT_TRUE(WIFEXITED(session.status()));
    EXPECT_EQ(WEXITSTATUS(session.status()), 0);
}

}  // namespace

}  // namespace kelvora
