/*
 * Exercises a table of numbered file channels against files on disk. A test opens a file on a
 * channel in one of three modes (records, text output, text input), reads or writes through the
 * channel number, then compares the bytes on disk, the bytes read or the end-of-file flag. Raised
 * errors are caught by codeOf, whose result is the error code, or nullopt when nothing was raised.
 * Output can wait in a channel, so closeAll comes before a check of a file's final content. Loops
 * that open a file also need it at the end of each pass, because a channel still in use cannot be
 * opened again.
 */
#include "files/channel_table.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "files/text_input_channel.h"
#include "files/text_output_channel.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

using namespace std::string_literals;

/// `count` records whose bytes tell their record number and position.
std::string recordBytes(int count) {
    std::string bytes;
    for (int record = 1; record <= count; ++record) {
        // The letter depends on (record * 7 + i) % 26, so record 1 starts with H, record 2 with O
        // and record 3 with V. Neighbouring records therefore differ at every position, and
        // reading the wrong one cannot go unnoticed.
        for (int i = 0; i < 96; ++i)
            bytes += static_cast<char>('A' + (record * 7 + i) % 26);
    }
    return bytes;
}

// Gives the raw bytes of the entry, so one comparison covers a whole record, whichever field a
// wrong byte falls into.
std::string entryBytes(const ListEntry& entry) {
    return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

// Copies sizeof entry bytes without looking at the length of the string. The caller must pass a
// full record of 96 bytes, or the copy would run past the string's end.
ListEntry entryOf(const std::string& bytes) {
    ListEntry entry;
    std::memcpy(&entry, bytes.data(), sizeof entry);
    return entry;
}

class Channels : public TempDirTest {
  protected:
    // gtest builds a new fixture object for each test, so no channel stays open from one test to
    // the next.
    ChannelTable table;
};

TEST_F(Channels, MissingRecordFileIsCreatedEmpty) {
    table.openRecordFile(ResolvedName::program("new.lst"), 1);
    EXPECT_TRUE(std::filesystem::exists("new.lst"));
    EXPECT_EQ(std::filesystem::file_size("new.lst"), 0u);
    // The file is empty, yet the flag is still false: on a record channel it tells how the last
    // read went, and nothing has been read so far.
    EXPECT_FALSE(table.endOfFile(1));
    // Filled with x so that a read which leaves bytes alone differs from one that stores zero
    // bytes.
    ListEntry entry = entryOf(std::string(96, 'x'));
    table.readRecord(1, 1, entry);
    EXPECT_EQ(entryBytes(entry), std::string(96, '\0'));
    EXPECT_TRUE(table.endOfFile(1));
}

TEST_F(Channels, RecordsReadUpToAndPastTheEnd) {
    struct Case {
        std::size_t size;
        int record;
        // A record starts at (record - 1) * 96. With 250 bytes, record 3 starts at 192 and finds
        // 58 bytes; record 4 starts at 288, past the end, and finds none.
        std::size_t bytesFromFile;  // the rest reads as zero bytes
    } cases[] = {{192, 1, 96}, {192, 2, 96}, {192, 3, 0},   {250, 2, 96},
                 {250, 3, 58}, {250, 4, 0},  {250, 1000, 0}};
    std::string content = recordBytes(3);
    for (const Case& c : cases) {
        writeFile("data.lst", content.substr(0, c.size));
        // The name is given in capitals while the file on disk is in small letters, so each pass
        // also needs the lookup to ignore case.
        table.openRecordFile(ResolvedName::program("DATA.LST"), 1);
        ListEntry entry = entryOf(std::string(96, 'x'));
        table.readRecord(1, c.record, entry);
        // The empty case is kept apart because substr throws when its start lies past the string's
        // end, as it would for record 1000 (start 95904, with 288 bytes of content).
        std::string expected =
            c.bytesFromFile == 0 ? "" : content.substr((c.record - 1) * 96, c.bytesFromFile);
        expected.resize(96, '\0');
        EXPECT_EQ(entryBytes(entry), expected) << c.size << " bytes, record " << c.record;
        // Only a short read sets the flag. Record 2 of a 192-byte file is the last one but is read
        // in full, so the flag stays false.
        EXPECT_EQ(table.endOfFile(1), c.bytesFromFile < 96)
            << c.size << " bytes, record " << c.record;
        // Frees channel 1; without this the open of the next pass would raise FileAlreadyOpen.
        table.closeAll();
    }
}

TEST_F(Channels, ShortReadFlagFollowsTheLatestReadAndClearsOnWrite) {
    writeFile("dir.lst", recordBytes(2));
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    ListEntry entry;
    // Two records are on disk, so record 3 comes back short and sets the flag. The full read of
    // record 1 below clears it again.
    table.readRecord(1, 3, entry);
    EXPECT_TRUE(table.endOfFile(1));
    table.readRecord(1, 1, entry);
    EXPECT_FALSE(table.endOfFile(1));
    // Sets the flag once more, so that the write, and not an earlier full read, is what clears it.
    table.readRecord(1, 5, entry);
    table.writeRecord(1, 1, entry);
    EXPECT_FALSE(table.endOfFile(1));
}

TEST_F(Channels, WritingRecordsKeepsTheRestOfTheFile) {
    // Ten records are 960 bytes. The three writes replace the first 288 and must leave the other
    // 672 as they were, so opening for records may not cut the file.
    std::string content = recordBytes(10);
    writeFile("dir.lst", content);
    table.openRecordFile(ResolvedName::program("dir.lst"), 3);
    for (int record = 1; record <= 3; ++record)
        table.writeRecord(3, record, entryOf(std::string(96, static_cast<char>('0' + record))));
    table.closeAll();
    std::string expected =
        std::string(96, '1') + std::string(96, '2') + std::string(96, '3') + content.substr(3 * 96);
    EXPECT_EQ(readFile("dir.lst"), expected);
}

TEST_F(Channels, WritingPastTheEndGrowsTheFile) {
    // The file does not exist yet, so each write lands exactly at the current end and adds 96
    // bytes.
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    table.writeRecord(1, 1, entryOf(std::string(96, 'a')));
    table.writeRecord(1, 2, entryOf(std::string(96, 'b')));
    table.closeAll();
    EXPECT_EQ(readFile("dir.lst"), std::string(96, 'a') + std::string(96, 'b'));
}

TEST_F(Channels, RecordNumberLimits) {
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    ListEntry entry;
    // One value on each side of the allowed range and one far from it on each side. Number
    // 44,739,244 is left out because reading and writing treat it differently.
    for (long long bad : {0LL, -1LL, 44'739'245LL, 1LL << 40}) {
        EXPECT_EQ(codeOf([&] { table.readRecord(1, bad, entry); }), ErrorCode::BadRecordNumber)
            << bad;
        EXPECT_EQ(codeOf([&] { table.writeRecord(1, bad, entry); }), ErrorCode::BadRecordNumber)
            << bad;
    }
    // The record after the largest list is read, never written.
    EXPECT_EQ(codeOf([&] { table.writeRecord(1, 44'739'244, entry); }), ErrorCode::BadRecordNumber);
    // The refused writes have left the file empty, so the largest allowed number reads without an
    // error but comes back short.
    EXPECT_EQ(codeOf([&] { table.readRecord(1, 44'739'243, entry); }), std::nullopt);
    EXPECT_TRUE(table.endOfFile(1));
    // Below 1 is told before the channel is looked at, above the limit after it.
    EXPECT_EQ(codeOf([&] { table.readRecord(9, 0, entry); }), ErrorCode::BadRecordNumber);
    EXPECT_EQ(codeOf([&] { table.readRecord(9, 44'739'244, entry); }),
              ErrorCode::BadFileNameOrNumber);
}

// Sparse files of the largest list's size and a little more: the record after the last one a
// list can hold reads as the past-end entry only when the file ends before it.
TEST_F(Channels, RecordAfterTheLargestListReadsAsThePastEndEntryOnlyPastTheEnd) {
    // The product is 4,294,967,328, which is more than 32 bits can hold; the LL suffix makes the
    // multiplication 64 bits wide.
    constexpr off_t largestList = 44'739'243LL * 96;
    struct Case {
        off_t size;
        // Record 44,739,244 starts at offset largestList. A file of exactly that size holds no
        // byte of it, so the read is allowed; one byte more and the record would begin inside the
        // file, so the read is refused.
        bool refused;
    } cases[] = {{0, false},
                 {largestList - 1, false},
                 {largestList, false},
                 {largestList + 1, true},
                 {largestList + 96, true}};
    for (const Case& c : cases) {
        // Empties the file left by the pass before, so that resize_file fills it with zero bytes
        // from the start.
        writeFile("big.lst", "");
        std::filesystem::resize_file("big.lst", static_cast<std::uintmax_t>(c.size));
        table.openRecordFile(ResolvedName::program("big.lst"), 1);
        // The x bytes matter here: the resized file holds only zero bytes, so the entry must start
        // out different to show that the read stored something.
        ListEntry entry = entryOf(std::string(96, 'x'));
        const auto code = codeOf([&] { table.readRecord(1, 44'739'244, entry); });
        if (c.refused) {
            EXPECT_EQ(code, ErrorCode::BadRecordNumber) << c.size;
        } else {
            EXPECT_EQ(code, std::nullopt) << c.size;
            EXPECT_EQ(entryBytes(entry), std::string(96, '\0')) << c.size;
            EXPECT_TRUE(table.endOfFile(1)) << c.size;
        }
        table.closeAll();
    }
}

// The channel's own pending write of the last record counts as the file's end.
TEST_F(Channels, PendingLastRecordEndsTheFileBeforeTheRecordAfterIt) {
    writeFile("big.lst", "");
    table.openRecordFile(ResolvedName::program("big.lst"), 1);
    const ListEntry last = entryOf(std::string(96, 'z'));
    // This write is the only thing that makes the file long enough. The read after it must see a
    // file that ends exactly where record 44,739,244 would start.
    table.writeRecord(1, 44'739'243, last);
    ListEntry entry = entryOf(std::string(96, 'x'));
    EXPECT_EQ(codeOf([&] { table.readRecord(1, 44'739'244, entry); }), std::nullopt);
    EXPECT_EQ(entryBytes(entry), std::string(96, '\0'));
    EXPECT_TRUE(table.endOfFile(1));
    // The record just written must come back through the same channel, although the table has not
    // been closed in between.
    table.readRecord(1, 44'739'243, entry);
    EXPECT_EQ(entryBytes(entry), entryBytes(last));
    table.closeAll();
    // One record written at the far end sets the whole size: 44,739,243 * 96 = 4,294,967,328
    // bytes.
    EXPECT_EQ(std::filesystem::file_size("big.lst"), 44'739'243ULL * 96);
}

TEST_F(Channels, MisusedChannelsRaiseTheirCodes) {
    writeFile("in", "\"a\",\"b\",\"c\"\r\n");
    // Channels 1, 2 and 3 now hold one file of each mode. The cases below use channel 4 and
    // channel 255 as free ones, and 0, -1 and 256 as numbers out of range.
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    table.openOutputFile(ResolvedName::program("out"), 2);
    table.openInputFile(ResolvedName::program("in"), 3);
    ListEntry entry;
    std::string a(3, ' '), b(3, ' '), c(3, ' ');
    // The actions run later, in the order listed and on the same table. Some cases fix which error
    // wins: the name "a*" raises BadFileName even though channel 1 is open. Reading fields from a
    // text output raises InputPastEndOfFile, whereas reading them from a record channel raises
    // BadFileMode.
    struct Case {
        const char* what;
        std::function<void()> action;
        ErrorCode code;
    } cases[] = {
        {"open record, channel 0", [&] { table.openRecordFile(ResolvedName::program("x"), 0); },
         ErrorCode::BadFileNameOrNumber},
        {"open output, channel 256", [&] { table.openOutputFile(ResolvedName::program("x"), 256); },
         ErrorCode::BadFileNameOrNumber},
        {"open input, channel -1", [&] { table.openInputFile(ResolvedName::program("in"), -1); },
         ErrorCode::BadFileNameOrNumber},
        {"open an open channel", [&] { table.openRecordFile(ResolvedName::program("x"), 1); },
         ErrorCode::FileAlreadyOpen},
        {"open output on an open channel",
         [&] { table.openOutputFile(ResolvedName::program("x"), 3); }, ErrorCode::FileAlreadyOpen},
        {"bad name before the channel",
         [&] { table.openRecordFile(ResolvedName::program("a*"), 1); }, ErrorCode::BadFileName},
        {"read a free channel", [&] { table.readRecord(4, 1, entry); },
         ErrorCode::BadFileNameOrNumber},
        {"write a free channel", [&] { table.writeRecord(255, 1, entry); },
         ErrorCode::BadFileNameOrNumber},
        {"end test of a free channel", [&] { table.endOfFile(4); }, ErrorCode::BadFileNameOrNumber},
        {"end test of channel 256", [&] { table.endOfFile(256); }, ErrorCode::BadFileNameOrNumber},
        {"fields to a free channel", [&] { table.writeFields(4, a, b, c); },
         ErrorCode::BadFileNameOrNumber},
        {"fields from a free channel", [&] { table.readFields(4, a, b, c); },
         ErrorCode::BadFileNameOrNumber},
        {"print to a free channel", [&] { table.textOutput(4); }, ErrorCode::BadFileNameOrNumber},
        {"record from text output", [&] { table.readRecord(2, 1, entry); }, ErrorCode::BadFileMode},
        {"record to text input", [&] { table.writeRecord(3, 1, entry); }, ErrorCode::BadFileMode},
        {"end test of text output", [&] { table.endOfFile(2); }, ErrorCode::BadFileMode},
        {"fields to text input", [&] { table.writeFields(3, a, b, c); }, ErrorCode::BadFileMode},
        {"fields to a record channel", [&] { table.writeFields(1, a, b, c); },
         ErrorCode::BadFileMode},
        {"fields from text output", [&] { table.readFields(2, a, b, c); },
         ErrorCode::InputPastEndOfFile},
        {"fields from a record channel", [&] { table.readFields(1, a, b, c); },
         ErrorCode::BadFileMode},
        {"print to text input", [&] { table.textOutput(3); }, ErrorCode::BadFileMode},
        {"print to a record channel", [&] { table.textOutput(1); }, ErrorCode::BadFileMode},
        {"missing input file", [&] { table.openInputFile(ResolvedName::program("nofile"), 4); },
         ErrorCode::FileNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeOf(c.action), c.code) << c.what;
    // None of the failures changed what is open.
    table.readFields(3, a, b, c);
    // Each string is three wide, so a one-letter value is followed by two spaces. Getting the
    // first line shows that the failed calls took nothing from the input.
    EXPECT_EQ(a + b + c, "a  b  c  ");
    // The open of the missing file named channel 4, which must still be free afterwards.
    EXPECT_EQ(codeOf([&] { table.endOfFile(4); }), ErrorCode::BadFileNameOrNumber);
}

TEST_F(Channels, TheSameFileOpenedForOutputTwiceRaises55) {
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    table.openOutputFile(ResolvedName::program("sortdir"), 2);
    // Channel 3 is free, so the error comes from the file: names that differ only in case mean the
    // same file.
    EXPECT_EQ(codeOf([&] { table.openOutputFile(ResolvedName::program("SortDir"), 3); }),
              ErrorCode::FileAlreadyOpen);
    EXPECT_EQ(codeOf([&] { table.openOutputFile(ResolvedName::program(".\\DIR.LST"), 3); }),
              ErrorCode::FileAlreadyOpen);
    // A longer name that merely starts with an open one is a different file. This open succeeds
    // and leaves channel 3 in use.
    EXPECT_EQ(codeOf([&] { table.openOutputFile(ResolvedName::program("sortdir2"), 3); }),
              std::nullopt);
    EXPECT_EQ(codeOf([&] { table.openOutputFile(ResolvedName::program("sortdir"), 1); }),
              ErrorCode::FileAlreadyOpen);
}

TEST_F(Channels, CloseAllFreesEveryChannel) {
    // Closing with nothing open must be harmless.
    table.closeAll();
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    table.openOutputFile(ResolvedName::program("sortdir"), 255);
    // The file is already open for records on channel 1. Opening it for input as well is allowed,
    // unlike a second open for output.
    table.openInputFile(ResolvedName::program("dir.lst"), 7);
    table.closeAll();
    EXPECT_EQ(codeOf([&] { table.endOfFile(1); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(codeOf([&] { table.textOutput(255); }), ErrorCode::BadFileNameOrNumber);
    EXPECT_EQ(codeOf([&] { table.endOfFile(7); }), ErrorCode::BadFileNameOrNumber);
    // Both the channel number and the file name must be free again, since sortdir was open on
    // channel 255 before.
    table.openOutputFile(ResolvedName::program("sortdir"), 1);
    table.closeAll();
}

TEST_F(Channels, OutputFileIsCutAtTheFirstWriteOut) {
    std::string old(2000, 'o');
    writeFile("sortdir", old);
    table.openOutputFile(ResolvedName::program("sortdir"), 2);
    const std::string field(30, 'f');
    const std::string key(36, 'k');
    // 30 + 30 + 36 characters, six quotes, two commas and the line end make 106 bytes.
    const std::string line = "\"" + field + "\",\"" + field + "\",\"" + key + "\"\r\n";
    // The number of whole lines that fit in the buffer, rounded down. Were the buffer 512 bytes, 4
    // lines (424 bytes) would fit and the fifth would overflow it.
    const std::size_t buffered = TextOutputChannel::bufferSize / line.size();
    for (std::size_t n = 0; n < buffered; ++n)
        table.writeFields(2, field, field, key);
    EXPECT_EQ(readFile("sortdir"), old) << "still buffered";
    table.writeFields(2, field, field, key);  // the buffer fills: one buffer out
    std::string written = readFile("sortdir");
    // Exactly one buffer is on disk, so a line may be split: its first part is written and the
    // rest waits. It is an ASSERT because the later comparison relies on this size.
    ASSERT_EQ(written.size(), TextOutputChannel::bufferSize);
    table.closeAll();
    std::string all;
    // Runs to buffered inclusive, since one more line was written after those that fit.
    for (std::size_t n = 0; n <= buffered; ++n)
        all += line;
    // Closing writes out the remainder behind the first buffer, without cutting the file a second
    // time.
    EXPECT_EQ(readFile("sortdir"), all);
    EXPECT_EQ(written, all.substr(0, TextOutputChannel::bufferSize));
}

TEST_F(Channels, OutputFileClosedWithoutALineIsEmpty) {
    writeFile("dir", "an old listing\r\n");
    table.openOutputFile(ResolvedName::program("DIR"), 2);
    // Opening alone leaves the old content in place.
    EXPECT_EQ(readFile("dir"), "an old listing\r\n");
    table.closeAll();
    // Nothing was written, so closing has to do the cut; otherwise the old listing would survive.
    EXPECT_EQ(readFile("dir"), "");
    table.openOutputFile(ResolvedName::program("created"), 2);
    table.closeAll();
    EXPECT_TRUE(std::filesystem::exists("created"));
    EXPECT_EQ(readFile("created"), "");
}

TEST_F(Channels, OutputGoesToTheFileTheDiskAlreadyHolds) {
    writeFile("dir.lst", recordBytes(1));
    std::filesystem::create_directory("Lists");
    // The directory part matches Lists in spite of its case, while the new file keeps the spelling
    // it was given.
    table.openOutputFile(ResolvedName::program("LISTS\\NEWFILE"), 2);
    table.openRecordFile(ResolvedName::program("DIR.LST"), 1);
    table.closeAll();
    EXPECT_TRUE(std::filesystem::exists("Lists/NEWFILE"));
    EXPECT_EQ(readFile("dir.lst"), recordBytes(1));
    // Holds only on a file system that tells case apart; it shows that no second file was made
    // beside dir.lst.
    EXPECT_FALSE(std::filesystem::exists("DIR.LST"));
}

TEST_F(Channels, InputEndTest) {
    struct Case {
        std::string bytes;
        // Only the next byte counts. A lone space or line end is not the end of data, even though
        // no three values can be read from it.
        bool endAtOnce;
    } cases[] = {{"", true}, {"\x1a", true}, {"\x1a\"a\"", true}, {" ", false}, {"\r\n", false}};
    for (const Case& c : cases) {
        writeFile("in", c.bytes);
        table.openInputFile(ResolvedName::program("in"), 1);
        EXPECT_EQ(table.endOfFile(1), c.endAtOnce) << testing::PrintToString(c.bytes);
        EXPECT_EQ(table.endOfFile(1), c.endAtOnce) << "the test reads nothing away";
        table.closeAll();
    }
}

TEST_F(Channels, EmptyInputFileRaises62) {
    writeFile("sortdir3", "");
    table.openInputFile(ResolvedName::program("sortdir3"), 1);
    std::string a(3, '#'), b(3, '#'), c(3, '#');
    // The first value already starts at the end of data, so the error is raised before anything is
    // stored and the # marks remain.
    EXPECT_EQ(codeOf([&] { table.readFields(1, a, b, c); }), ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(a + b + c, "#########");
}

TEST_F(Channels, LoneLineEndAtTheEndGives62OnTheSecondValue) {
    std::string line = "\"" + std::string(36, 'k') + "\",\"" + std::string(30, 'f') + "\",\"" +
                       std::string(30, 's') + "\"\r\n";
    // The extra line end is read as an unquoted value that is over at once: the first field of the
    // second entry becomes 36 spaces. The second value then starts at the end of data and raises
    // 62, so firstText keeps its # marks.
    writeFile("sortdir3", line + "\r\n");
    table.openInputFile(ResolvedName::program("sortdir3"), 1);
    ListEntry entry;
    table.readFields(1, entry.sortText, entry.firstText, entry.secondText);
    EXPECT_FALSE(table.endOfFile(1));
    ListEntry second = entryOf(std::string(96, '#'));
    EXPECT_EQ(
        codeOf([&] { table.readFields(1, second.sortText, second.firstText, second.secondText); }),
        ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(std::string(second.sortText.begin(), second.sortText.end()), std::string(36, ' '));
    EXPECT_EQ(std::string(second.firstText.begin(), second.firstText.end()), std::string(30, '#'));
    EXPECT_TRUE(table.endOfFile(1));
}

TEST_F(Channels, ShortLineTakesItsThirdValueFromTheNextLine) {
    writeFile("in", "\"a\",\"b\"\r\n\"c\",\"d\",\"e\"\r\n");
    table.openInputFile(ResolvedName::program("in"), 1);
    std::string a(2, ' '), b(2, ' '), c(2, ' ');
    // A value takes its own comma or line end with it, so after "b" the reader stands directly at
    // "c" on the next line. A line end does not stop a group of three.
    table.readFields(1, a, b, c);
    EXPECT_EQ(a + b + c, "a b c ");
    // Reads d and e, then finds no third value. Values are stored one by one, so the first two are
    // replaced and c keeps its old content.
    EXPECT_EQ(codeOf([&] { table.readFields(1, a, b, c); }), ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(a + b + c, "d e c ") << "the values read before the failure stay";
}

TEST_F(Channels, Byte26EndsTheData) {
    writeFile("in", "\"a\",\"b\",\"c\"\r\n\x1a\"d\",\"e\",\"f\"\r\n");
    table.openInputFile(ResolvedName::program("in"), 1);
    std::string a(1, ' '), b(1, ' '), c(1, ' ');
    table.readFields(1, a, b, c);
    EXPECT_TRUE(table.endOfFile(1));
    EXPECT_EQ(codeOf([&] { table.readFields(1, a, b, c); }), ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(a + b + c, "abc");
    // The failed read did not step over byte 26, so the end is still reported and the second line
    // stays out of reach.
    EXPECT_TRUE(table.endOfFile(1));
}

TEST_F(Channels, ValuesAcrossBufferRefillsAreReadWhole) {
    const std::size_t buffer = TextInputChannel::bufferSize;
    // Both long values exceed the buffer. Were it 512 bytes, they would be 1500 and 700 bytes
    // long. Four characters of each are kept, but the rest must still be read away, or the next
    // value would start in the middle of it.
    std::string longValue(2 * buffer + 476, 'v');
    writeFile("in", "\"" + longValue + "\"," + std::string(buffer + 188, 'w') + ",\"x\"\r\n\"y\"");
    table.openInputFile(ResolvedName::program("in"), 1);
    std::string a(4, ' '), b(4, ' '), c(4, ' ');
    table.readFields(1, a, b, c);
    EXPECT_EQ(a + b + c, "vvvvwwwwx   ");
    // The "y" behind the line has not been read yet.
    EXPECT_FALSE(table.endOfFile(1));
}

TEST_F(Channels, PastEndEntryRoundTrip) {
    table.openRecordFile(ResolvedName::program("dir.lst"), 1);
    ListEntry pastEnd = entryOf(std::string(96, 'x'));
    // The new file is empty, so this read yields 96 zero bytes, which are then written between
    // quotes unchanged.
    table.readRecord(1, 1, pastEnd);
    ASSERT_TRUE(table.endOfFile(1));
    table.openOutputFile(ResolvedName::program("sortdir"), 2);
    table.writeFields(2, pastEnd.sortText, pastEnd.firstText, pastEnd.secondText);
    table.closeAll();
    EXPECT_EQ(readFile("sortdir"), "\"" + std::string(36, '\0') + "\",\"" + std::string(30, '\0') +
                                       "\",\"" + std::string(30, '\0') + "\"\r\n");
    table.openInputFile(ResolvedName::program("sortdir"), 2);
    ListEntry read = entryOf(std::string(96, 'x'));
    table.readFields(2, read.sortText, read.firstText, read.secondText);
    // The reader drops zero bytes inside quotes, so each value is empty and gets padded with
    // spaces. The entry does not survive the round trip byte for byte.
    EXPECT_EQ(entryBytes(read), std::string(96, ' '));
    EXPECT_TRUE(table.endOfFile(2));
}

TEST_F(Channels, TextOutputIsAPrintDestination) {
    table.openOutputFile(ResolvedName::program("dir"), 2);
    PrintDestination& out = table.textOutput(2);
    EXPECT_EQ(out.width(), 0);
    EXPECT_EQ(out.position(), 0);
    out.writeBytes("ab\x1b\x07 c");
    // The letters a, b, c and the space count; bytes 27 and 7 are written but do not move the
    // position.
    EXPECT_EQ(out.position(), 4);
    out.writeBytes("\xc9\xcd\n");
    EXPECT_EQ(out.position(), 6) << "10 counts nothing, 201 and 205 count";
    out.writeLineEnd();
    EXPECT_EQ(out.position(), 0);
    out.writeBytes("x\ry");
    // The position goes to 1 with x, back to 0 with byte 13, and to 1 again with y.
    EXPECT_EQ(out.position(), 1);
    table.writeFields(2, "1"s, "2"s, "3"s);
    // Fields and printed text share one channel, and the line end written after the fields sets
    // the position back to 0.
    EXPECT_EQ(out.position(), 0);
    table.closeAll();
    EXPECT_EQ(readFile("dir"), "ab\x1b\x07 c\xc9\xcd\n\r\nx\ry\"1\",\"2\",\"3\"\r\n");
}

}  // namespace

}  // namespace kelvora
