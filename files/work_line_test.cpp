/*
 * Checks work-file lines first as bytes in memory and then through a real file. The WorkLine tests
 * compare workLine() and copyFieldBytes() with spelled-out results. The RoundTrip tests write
 * entries through a channel table, close it, and read them back with the same table. Ordinary
 * bytes must return unchanged and line ends as spaces, while with arbitrary bytes the test asks
 * only that no field runs into its neighbour.
 */
#include "files/work_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "files/channel_table.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

using namespace std::string_literals;

TEST(WorkLine, ZEntryGivesTheExact106ByteLine) {
    ListEntry entry;
    entry.firstText.fill(' ');
    entry.secondText.fill(' ');
    entry.sortText.fill(' ');
    entry.sortText[0] = 'Z';
    // sortText goes first although the entry's other texts are filled before it; its 36 bytes,
    // twice 30 and 10 of punctuation make 106.
    std::string line = workLine(entry.sortText, entry.firstText, entry.secondText);
    EXPECT_EQ(line, "\"Z" + std::string(35, ' ') + "\",\"" + std::string(30, ' ') + "\",\"" +
                        std::string(30, ' ') + "\"\r\n");
    EXPECT_EQ(line.size(), 106u);
}

TEST(WorkLine, PastEndEntryKeepsItsZeroBytes) {
    // Left as constructed, the entry holds zero bytes in all three texts, and they must reach the
    // line as zeros, not as spaces.
    ListEntry entry;
    EXPECT_EQ(workLine(entry.sortText, entry.firstText, entry.secondText),
              "\"" + std::string(36, '\0') + "\",\"" + std::string(30, '\0') + "\",\"" +
                  std::string(30, '\0') + "\"\r\n");
}

TEST(WorkLine, QuoteBecomesApostropheAndLineAndFileEndsSpaces) {
    // The s suffix keeps the bytes after the zero, where a plain C string would end. The 26, CR
    // and LF in a row become three spaces, one for each byte.
    std::string field = "a\"b\x1a\r\n\0\xff"s;
    EXPECT_EQ(workLine(field, "\"\n"s, "\r\x1a"s), "\"a'b   \0\xff\",\"' \",\"  \"\r\n"s);
}

// Every length the fields have and around a step of the copy, with each changed byte at every
// place: the head, the middle and the overlapping tail.
TEST(WorkLine, ChangedBytesAtEveryPlaceOfEveryWidth) {
    const std::pair<char, char> changes[] = {{'"', '\''}, {'\n', ' '}, {'\r', ' '}, {'\x1a', ' '}};
    for (std::size_t width : {1u, 15u, 16u, 17u, 30u, 31u, 32u, 36u, 47u}) {
        for (std::size_t at = 0; at < width; ++at) {
            for (const auto& [from, to] : changes) {
                std::string field(width, 'k');
                // The end marks go in before the changed byte, which may overwrite one of them: at
                // width 1 all three land on the same byte and the last one counts. Elsewhere 0xff
                // and zero must come through as they stand.
                field[0] = '\xff';
                field[width - 1] = '\0';
                field[at] = from;
                std::string expected = field;
                expected[at] = to;
                // A byte the copy fails to write stays '?', which the expected text never holds.
                std::string copied(width, '?');
                copyFieldBytes(copied.data(), field.data(), width);
                // As an int the byte prints as its number, so a line end does not break up the
                // message.
                EXPECT_EQ(copied, expected) << width << " " << at << " " << int{from};
            }
        }
    }
}

// Carries entries through a file in the temporary directory, written as channel 2 and read as
// channel 1.
class RoundTrip : public TempDirTest {
  protected:
    /// Writes each entry as a line in the order sortText, firstText, secondText, then reads
    /// every line back.
    std::vector<ListEntry> roundTrip(const std::vector<ListEntry>& entries) {
        ChannelTable table;
        table.openOutputFile(ResolvedName::program("sortdir"), 2);
        for (const ListEntry& entry : entries)
            table.writeFields(2, entry.sortText, entry.firstText, entry.secondText);
        // Closing comes before the size check and the reading, since a text output channel may
        // hold its last bytes in the buffer until then.
        table.closeAll();
        // Holds for any contents: replaced bytes are swapped one for one, so every line has 106
        // bytes.
        EXPECT_EQ(readFile("sortdir").size(), entries.size() * 106);
        table.openInputFile(ResolvedName::program("sortdir"), 1);
        std::vector<ListEntry> read;
        while (!table.endOfFile(1)) {
            ListEntry entry;
            table.readFields(1, entry.sortText, entry.firstText, entry.secondText);
            read.push_back(entry);
        }
        table.closeAll();
        return read;
    }
};

template <std::size_t width>
void fillRandom(std::array<char, width>& field, std::mt19937& random, const std::string& alphabet) {
    // Both bounds are included, hence the - 1; an empty alphabet would make it wrap around.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (char& byte : field)
        byte = alphabet[pick(random)];
}

bool sameEntry(const ListEntry& a, const ListEntry& b) {
    return a.firstText == b.firstText && a.secondText == b.secondText && a.sortText == b.sortText;
}

TEST_F(RoundTrip, EntriesWithoutSpecialBytesSurviveUnchanged) {
    std::string alphabet;
    // Starts at 1 because the reader drops zero bytes. Without LF, CR, 26 and the quote, 251 byte
    // values remain.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != 10 && byte != 13 && byte != 26 && byte != 34)
            alphabet += static_cast<char>(byte);
    }
    // A fixed seed repeats the same entries on each run, so a failing entry number can be looked
    // up again.
    std::mt19937 random(12345);
    std::vector<ListEntry> entries(300);
    for (ListEntry& entry : entries) {
        fillRandom(entry.firstText, random, alphabet);
        fillRandom(entry.secondText, random, alphabet);
        fillRandom(entry.sortText, random, alphabet);
    }
    std::vector<ListEntry> read = roundTrip(entries);
    // Stops here on a wrong count, before the loop indexes both vectors.
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(sameEntry(read[i], entries[i])) << "entry " << i;
}

TEST_F(RoundTrip, LineEndsInsideFieldsComeBackAsSpacesInPlace) {
    ListEntry entry;
    entry.firstText.fill('f');
    entry.secondText.fill('s');
    entry.sortText.fill('k');
    entry.firstText[3] = '\n';
    // A CR LF pair must come back as two spaces; one space for the pair would shift the rest of
    // the field.
    entry.secondText[0] = '\r';
    entry.secondText[1] = '\n';
    // The last byte of the field, right before its closing quote.
    entry.sortText[35] = '\r';
    std::vector<ListEntry> read = roundTrip({entry});
    ASSERT_EQ(read.size(), 1u);
    ListEntry expected = entry;
    expected.firstText[3] = ' ';
    expected.secondText[0] = ' ';
    expected.secondText[1] = ' ';
    expected.sortText[35] = ' ';
    EXPECT_TRUE(sameEntry(read[0], expected));
}

TEST_F(RoundTrip, NoEntryShiftsAField) {
    // Every byte value, weighted towards the ones the reader treats specially. Each field is
    // marked at both ends, so a shifted field would show a wrong first or last byte.
    std::string alphabet = "\0\n\r\x1a\"\",, \t"s;
    // Added to the ten bytes above, this makes 266 choices, three of them a quote and three a
    // comma.
    for (int byte = 0; byte < 256; ++byte)
        alphabet += static_cast<char>(byte);
    std::mt19937 random(777);
    std::vector<ListEntry> entries(400);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ListEntry& entry = entries[i];
        fillRandom(entry.firstText, random, alphabet);
        fillRandom(entry.secondText, random, alphabet);
        fillRandom(entry.sortText, random, alphabet);
        // Set after the random fill, so the marks stand; being letters, they are not changed by
        // the copy.
        entry.firstText.front() = 'F';
        entry.firstText.back() = 'f';
        entry.secondText.front() = 'S';
        entry.secondText.back() = 's';
        entry.sortText.front() = 'K';
        entry.sortText.back() = 'k';
    }
    std::vector<ListEntry> read = roundTrip(entries);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const ListEntry& entry = read[i];
        EXPECT_EQ(entry.sortText.front(), 'K') << "entry " << i;
        EXPECT_EQ(entry.firstText.front(), 'F') << "entry " << i;
        EXPECT_EQ(entry.secondText.front(), 'S') << "entry " << i;
        // Dropped zero bytes close a field up, so its end mark may move left but never away.
        auto ends = [](const auto& field, char mark) {
            std::string text(field.begin(), field.end());
            // Looks past the spaces at the end: with two zero bytes dropped from sortText, its 'k'
            // stands at 33 instead of 35 and is still found. A field of nothing but spaces gives
            // npos and fails.
            std::size_t last = text.find_last_not_of(' ');
            return last != std::string::npos && text[last] == mark;
        };
        EXPECT_TRUE(ends(entry.sortText, 'k')) << "entry " << i;
        EXPECT_TRUE(ends(entry.firstText, 'f')) << "entry " << i;
        EXPECT_TRUE(ends(entry.secondText, 's')) << "entry " << i;
    }
}

}  // namespace

}  // namespace kelvora
