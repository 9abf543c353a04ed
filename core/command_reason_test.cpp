/*
 * Checks that reasonLine() and parseReasonLine() undo each other, and that the parser refuses text
 * the writer could not have made. The writer cleans and cuts words to fit; the parser changes
 * nothing and only accepts or refuses, so it is fed both written lines and hand-made ones.
 */
#include "core/command_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace kelvora {

namespace {

TEST(CommandReason, EveryReasonComesBackAsItWasTold) {
    const CommandReason reasons[] = {
        {EROFS, CommandFile::Written, "cannot create a file beside /data/dir-lst.old"},
        {EIO, CommandFile::Read, "read error: Input/output error"},
        {0, CommandFile::None, "Too many parameters"},
        {ENOMEM, CommandFile::None, "cannot reserve sort memory: Cannot allocate memory"},
        // A name in code page 437 is data like any other.
        {0, CommandFile::Written, "File creation error - \x84ngstr\x94m.old"},
    };
    for (const CommandReason& reason : reasons) {
        const std::string line = reasonLine(reason);
        // A refused line gives an empty optional, which compares unequal to the reason, so it
        // fails here without being dereferenced.
        EXPECT_EQ(parseReasonLine(line), reason) << line;
        // The first line feed is also the last byte, so the line holds exactly one.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    }
}

TEST(CommandReason, WordsAreCutAndCleanedToMakeOneLine) {
    const std::string line = reasonLine({ENOSPC, CommandFile::None, std::string(2000, 'x')});
    EXPECT_EQ(line.size(), longestReasonLine);
    EXPECT_TRUE(parseReasonLine(line));
    // "28 none " takes 8 bytes and the line feed 1, which leaves 512 - 9 = 503 for the words.
    EXPECT_EQ(line, "28 none " + std::string(longestReasonLine - 9, 'x') + "\n");

    EXPECT_EQ(parseReasonLine(reasonLine({0, CommandFile::Read, "a\nb\x1b[2Jc\x7f"}))->words,
              "a?b?[2Jc?");
    // Empty words are replaced when written, because the parser refuses a line without any.
    EXPECT_EQ(parseReasonLine(reasonLine({EIO, CommandFile::Read, ""}))->words, "failed");
}

TEST(CommandReason, OnlyTheFirstLineIsTheReason) {
    EXPECT_EQ(parseReasonLine("28 written write error\n5 read other\n"),
              (CommandReason{28, CommandFile::Written, "write error"}));
}

TEST(CommandReason, AnythingElseIsNoReason) {
    // 7 + 512 + 1 = 520 bytes, 8 over the limit.
    const std::string tooLong = "5 read " + std::string(longestReasonLine, 'x') + "\n";
    const std::string lines[] = {
        "",
        "5 read no line feed",
        tooLong,
        "\n",
        "-5 read negative\n",
        "+5 read signed\n",
        " 5 read blank first\n",
        "4096 read too large\n",
        "99999999999999999999 read overflows\n",
        "x read no number\n",
        "5read no blank\n",
        "5 both unknown file\n",
        "5 read\n",
        "5 read \n",
        "5 Read capital\n",
        "5 read tab\there\n",
        "5 read escape \x1b[2J\n",
        "5 read carriage return\r\n",
    };
    for (const std::string& line : lines)
        EXPECT_EQ(parseReasonLine(line), std::nullopt) << line;
}

}  // namespace

}  // namespace kelvora
