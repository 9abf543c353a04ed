// Which display and keyboard the program gets for the standard input and output it starts with,
// and when it refuses to start.
#include "terminal/console_backends.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/byte_keyboard.h"
#include "console/headless_display.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "testing/child_process.h"

namespace kelvora {

namespace {

enum class Chosen { Terminal = 10, Headless = 11, Mixed = 12, Refused = 13 };

struct BackendCase {
    const char* name;
    bool terminalInput;
    bool terminalOutput;
    const char* term;  ///< nullptr: TERM unset
    Chosen expected;
};

void PrintTo(const BackendCase& c, std::ostream* os) {
    *os << c.name;
}

class BackendChoice : public testing::TestWithParam<BackendCase> {};

// Runs in a child, whose standard input and output can be replaced; the exit status says which
// backends were chosen, or that the program would refuse to start, as it checks first.
TEST_P(BackendChoice, FollowsTheStandardStreams) {
    const BackendCase& c = GetParam();
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const ChildEnd end = runInChild([&](int) {
        dup2(c.terminalInput ? slave : pipeEnds[0], STDIN_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(c.terminalOutput ? slave : devNull, STDOUT_FILENO);
        if (c.term)
            setenv("TERM", c.term, 1);
        else
            unsetenv("TERM");
        if (terminalRefusal())
            return static_cast<int>(Chosen::Refused);
        ConsoleBackends backends = openConsoleBackends();
        // A reader gone away, or a file-size limit, would end the program without its exit
        // status 0.
        for (int ignored : {SIGPIPE, SIGXFSZ}) {
            struct sigaction action {};
            sigaction(ignored, nullptr, &action);
            if (action.sa_handler != SIG_IGN)
                return 14;
        }
        const bool terminalDisplay = dynamic_cast<TerminalDisplay*>(backends.display.get());
        const bool terminalKeyboard = dynamic_cast<TerminalKeyboard*>(backends.keyboard.get());
        const bool headless = dynamic_cast<HeadlessDisplay*>(backends.display.get()) &&
                              dynamic_cast<ByteKeyboard*>(backends.keyboard.get());
        return static_cast<int>(terminalDisplay && terminalKeyboard ? Chosen::Terminal
                                : headless                          ? Chosen::Headless
                                                                    : Chosen::Mixed);
    });
    close(master);
    close(slave);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    EXPECT_EQ(end.status, static_cast<int>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BackendChoice,
    testing::Values(BackendCase{"bothTerminals", true, true, "xterm-256color", Chosen::Terminal},
                    BackendCase{"unknownTerm", true, true, "no-such-terminal", Chosen::Terminal},
                    BackendCase{"dumbTerm", true, true, "dumb", Chosen::Refused},
                    BackendCase{"emptyTerm", true, true, "", Chosen::Refused},
                    BackendCase{"noTerm", true, true, nullptr, Chosen::Refused},
                    BackendCase{"inputRedirected", false, true, "xterm", Chosen::Headless},
                    BackendCase{"outputRedirected", true, false, "xterm", Chosen::Headless},
                    BackendCase{"dumbTermInputRedirected", false, true, "dumb", Chosen::Headless},
                    BackendCase{"noTermOutputRedirected", true, false, nullptr, Chosen::Headless}),
    [](const testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
