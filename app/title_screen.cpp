/*
 * Paints the title at fixed places without clearing the screen, then asks for the list name and
 * builds the names from the answer. Each setColor holds for the prints after it, so colour changes
 * and prints must keep their order; the question comes last, over the blanks printed after its
 * label.
 */
#include "app/title_screen.h"

#include <string>

#include "console/console.h"
#include "console/given_answers.h"
#include "console/print.h"

namespace kelvora {

namespace {

void printAt(Console& console, int row, int column, std::string_view text, Separator after) {
    console.locate(row, column);
    printText(console, text, after);
}

std::string boxRule(char left, char right) {
    return left + std::string(9, '\xCD') + right;
}

}  // namespace

ListNames runTitleScreen(Console& console) {
    console.setColor(9, 0);
    printAt(console, 3, 33, boxRule('\xC9', '\xBB'), Separator::LineEnd);
    printAt(console, 4, 33, "\xBA", Separator::LineEnd);
    printAt(console, 4, 43, "\xBA", Separator::LineEnd);
    printAt(console, 5, 33, boxRule('\xC8', '\xBC'), Separator::LineEnd);
    console.setColor(11, 0);
    printAt(console, 4, 35, "KELVORA", Separator::LineEnd);
    console.setColor(13, 0);
    printAt(console, 7, 17, " VORTANEX ", Separator::LineEnd);
    console.setColor(15, 0);
    printAt(console, 8, 16, std::string(49, '_'), Separator::LineEnd);
    printAt(console, 12, 1, std::string(79, ' '), Separator::LineEnd);
    console.setColor(7, 0);
    // The label fills columns 2 to 51 and the 23 blanks columns 52 to 74, clearing an earlier
    // answer before the question is asked again at 53.
    printAt(console, 10, 2,
            "Name of the Directory list file without .LST ext -" + std::string(23, ' '),
            Separator::Nothing);
    console.setColor(15, 0);
    console.locate(10, 53);
    std::string answer = askQuestion(console, Question::ListName, "(C/R for dir) ", false);

    console.locate(10, 73);
    console.setColor(15, 0);
    if (answer.empty()) {
        answer = "dir";
        // The 14-character question ends at column 66, so typed text starts at 67 while the
        // default appears at 68.
        printAt(console, 10, 68, answer, Separator::LineEnd);
    }
    return ListNames::of(std::move(answer));
}

}  // namespace kelvora
