// Rendering cost of the echo of a stage: 100,000 lines of 66 characters printed through the
// 10-row text window, once on the terminal display writing into a pseudo-terminal whose other
// end is drained by a thread, once on the headless display, which draws nothing.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/headless_display.h"
#include "console/print.h"
#include "terminal/terminal_display.h"
#include "testing/scripted_keyboard.h"

using namespace kelvora;

namespace {

constexpr int lineCount = 100000;
constexpr int rounds = 11;

std::string field(const char* label, int n, std::size_t width) {
    std::string text = label + std::to_string(n);
    text.resize(width, ' ');
    return text;
}

// The export stage's echo: sortText (36) with no separator, then firstText (30) with a line end.
double printEcho(Display& display) {
    ScriptedKeyboard keyboard;
    Console console(display, keyboard);
    console.clearScreen();
    console.setColor(11, 0);
    console.setWindow(14, 23);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= lineCount; ++n) {
        printText(console, field("SORT TEXT OF ENTRY ", n, 36), Separator::Nothing);
        printText(console, field("first text ", n, 30), Separator::LineEnd);
    }
    display.finish(console.screen());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        return 1;
    }
    std::atomic<bool> stop = false;
    std::atomic<long long> received = 0;
    std::thread drain([&] {
        char buffer[65536];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0)
                    received += n;
            }
        }
    });
    const int devNull = open("/dev/null", O_WRONLY);

    double terminalBest = 1e9;
    double headlessBest = 1e9;
    long long bytesPerRun = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            HeadlessDisplay headless(devNull, true);
            headlessBest = std::min(headlessBest, printEcho(headless));
        }
        const long long before = received;
        {
            TerminalDisplay terminal(slave, slave, true);
            terminalBest = std::min(terminalBest, printEcho(terminal));
        }
        // Let the drain catch up before counting.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bytesPerRun = received - before;
    }
    stop = true;
    drain.join();

    std::printf("echo lines:           %d (66 characters, window rows 14 to 23)\n", lineCount);
    std::printf("bytes to the terminal: %lld per run\n", bytesPerRun);
    std::printf("terminal display:     %.3f s (best of %d)\n", terminalBest, rounds);
    std::printf("headless display:     %.3f s (best of %d)\n", headlessBest, rounds);
    std::printf("ratio terminal/headless: %.2f (target at most 1.30)\n",
                terminalBest / headlessBest);
    return 0;
}
