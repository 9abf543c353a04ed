#include "console/held_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/print.h"
#include "testing/null_display.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

/// Everything of a screen a display can show: cells, cursor, scrolls and beeps.
std::string stateOf(const Screen& screen) {
    std::string state(2 * Screen::rows * Screen::columns, ' ');
    std::size_t at = 0;
    for (int row = 1; row <= Screen::rows; ++row) {
        for (int column = 1; column <= Screen::columns; ++column) {
            const Cell cell = screen.cell(row, column);
            state[at++] = static_cast<char>(cell.character);
            state[at++] = static_cast<char>(cell.attribute);
        }
    }
    return state + "@" + std::to_string(screen.cursorRow()) + "," +
           std::to_string(screen.cursorColumn()) + " scrolls " +
           std::to_string(screen.scrollCount()) + " beeps " + std::to_string(screen.beepCount());
}

/// A display that keeps (the hash of) each state it was given a chance to show.
class RecordingDisplay : public NullDisplay {
  public:
    void changed(const Screen& screen) override {
        shown.push_back(std::hash<std::string>{}(stateOf(screen)));
    }
    std::vector<std::size_t> shown;
};

/// One echo line of two items, as the stages print them.
struct EchoLine {
    std::string left;
    Separator between;
    std::string right;
};

void print(Console& console, const EchoLine& line) {
    printText(console, line.left, line.between);
    printText(console, line.right, Separator::LineEnd);
}

/// Lines of letters, now and then with a zero byte, with a byte that acts (a beep, a tab, a clear,
/// a cursor move) or too long for a row.
std::vector<EchoLine> randomLines(std::mt19937& random, int count) {
    const char acting[] = {7, 9, 11, 12, 28, 29, 30, 31, 13};
    std::vector<EchoLine> lines;
    for (int i = 0; i < count; ++i) {
        auto text = [&] {
            std::string bytes(random() % 45, 'a');
            for (char& byte : bytes)
                byte = static_cast<char>(random() % 2 ? 'a' + random() % 26 : 128 + random() % 128);
            if (!bytes.empty() && random() % 40 == 0)
                bytes[random() % bytes.size()] = acting[random() % sizeof acting];
            // Zero bytes lie below 32 too, and show as blanks.
            if (!bytes.empty() && random() % 10 == 0)
                bytes[random() % bytes.size()] = '\0';
            return bytes;
        };
        lines.push_back({text(), random() % 2 ? Separator::NextZone : Separator::Nothing, text()});
    }
    return lines;
}

// Held or printed one by one, the lines leave the same screen, and every state the display was
// shown while they were held is one the screen passed through printing them one by one, in order.
TEST(HeldLines, TheScreenComesOutAsPrintingLineByLine) {
    std::mt19937 random(21);
    for (int count : {0, 1, 9, 10, 11, 49, 50, 51, 63, 64, 65, 130, 300}) {
        for (int round = 0; round < 8; ++round) {
            const int top = 1 + static_cast<int>(random() % 20);
            const int bottom = top + static_cast<int>(random() % (Screen::rows - top + 1));
            const int startRow = top + static_cast<int>(random() % (bottom - top + 1));
            const std::vector<EchoLine> lines = randomLines(random, count);
            auto setUp = [&](Console& console) {
                console.setWindow(top, bottom);
                console.setColor(static_cast<int>(random() % 16), 1);
                printText(console, "before", Separator::Nothing);
                console.locate(startRow, 1);
            };
            ScriptedKeyboard keys;
            RecordingDisplay plainDisplay;
            Console plain(plainDisplay, keys);
            RecordingDisplay heldDisplay;
            Console held(heldDisplay, keys);
            const auto seed = random();
            random.seed(seed);
            setUp(plain);
            random.seed(seed);
            setUp(held);

            // Every state the screen passes through, the display is given.
            plainDisplay.shown = {std::hash<std::string>{}(stateOf(plain.screen()))};
            for (const EchoLine& line : lines)
                print(plain, line);
            const std::vector<std::size_t>& passedThrough = plainDisplay.shown;
            heldDisplay.shown.clear();
            {
                const HoldingWindowLines holding(held);
                for (const EchoLine& line : lines)
                    print(held, line);
            }
            const std::string context = "lines " + std::to_string(count) + " window " +
                                        std::to_string(top) + "-" + std::to_string(bottom) +
                                        " from row " + std::to_string(startRow);
            EXPECT_EQ(stateOf(held.screen()), stateOf(plain.screen())) << context;
            auto next = passedThrough.begin();
            for (const std::size_t shown : heldDisplay.shown) {
                next = std::find(next, passedThrough.end(), shown);
                EXPECT_NE(next, passedThrough.end()) << context << ": a state never passed";
            }
        }
    }
}

// A failure that ends the loop still hands every held line to the model, before anyone looks.
TEST(HeldLines, AFailureInTheLoopLeavesTheLinesOnTheScreen) {
    ScriptedKeyboard keys;
    NullDisplay display;
    Console console(display, keys);
    console.setWindow(14, 23);
    Screen& screen = console.screen();
    try {
        const HoldingWindowLines holding(console);
        for (int n = 1; n <= 100; ++n)
            printText(console, "entry " + std::to_string(n), Separator::LineEnd);
        printText(console, "last", Separator::Nothing);
        throw std::runtime_error("a failing read");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(screen.rowText(22).substr(0, 9), "entry 100");
    EXPECT_EQ(screen.rowText(14).substr(0, 9), "entry 92 ");
    EXPECT_EQ(screen.rowText(23).substr(0, 5), "last ");
    EXPECT_EQ(screen.cursorColumn(), 5);
    EXPECT_EQ(screen.scrollCount(), 100u - 9u);
}

}  // namespace

}  // namespace kelvora
