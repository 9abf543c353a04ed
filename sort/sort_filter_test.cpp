/*
 * Runs whole sorts on real descriptors and compares the bytes written with an independent answer:
 * the system's `sort -f` for ASCII, a hand-written list or a reference comparison for bytes above
 * 127. The same input goes through several budgets and thread counts, because the result must not
 * depend on whether the sort spills. Spilling is detected from outside, by naming a folder that
 * does not exist so that a spill fails.
 */
#include "sort/sort_filter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/file_handle.h"
#include "core/system_io.h"
#include "sort/collation.h"
#include "sort/sort_failure.h"
#include "sort/sort_io.h"
#include "testing/random_lines.h"
#include "testing/reference_order.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

// Where the process's limits leave it whole, a chunk of lines gets seven eighths, 57344 bytes, and
// one merge takes at most 65536 / 8192 = 8 runs; a ninth run forces an extra merge first.
constexpr std::size_t tinyBudget = 65536;

class SortFilter : public TempDirTest {
  protected:
    std::string ourSort(const std::string& input, std::size_t budget, unsigned threads = 4) {
        writeFile(dir() / "in", input);
        const FileHandle in(::open((dir() / "in").c_str(), O_RDONLY));
        // Truncated because one test calls this several times, and a shorter result would keep the
        // tail of a longer one.
        const FileHandle out(::open((dir() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        SortOptions options;
        options.memoryBudget = budget;
        options.temporaryDirectory = spillDirectory().string();
        options.threads = threads;
        sortLines(in.get(), out.get(), options);
        return readFile(dir() / "out");
    }

    // In the C locale -f folds only ASCII letters, and plain bytes settle ties, which puts A
    // before a; so this is an answer for ASCII input only. It also ends an unfinished last line
    // with a line feed, as sortLines does.
    std::string gnuSort(const std::string& input) {
        writeFile(dir() / "gnu-in", input);
        const std::string command = "LC_ALL=C sort -f " + (dir() / "gnu-in").string() + " > " +
                                    (dir() / "gnu-out").string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        return readFile(dir() / "gnu-out");
    }

    // Kept apart from the input and output files, which would make it look used; every call
    // creates it when missing.
    std::filesystem::path spillDirectory() {
        const std::filesystem::path path = dir() / "spill";
        std::filesystem::create_directories(path);
        return path;
    }

    bool spillDirectoryEmpty() { return std::filesystem::is_empty(spillDirectory()); }
};

/// Work-file lines: a quoted key of mixed-case words, then two quoted fields, CR LF.
std::string workFileLines(unsigned seed, int count) {
    static const char* const words[] = {"alpha", "Beta",  "GAMMA", "delta",  "Echo", "fox",
                                        "Golf",  "hotel", "INDIA", "juliet", "Kilo", "lima"};
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string key;
        while (key.size() < 36) {
            key += words[random() % 12];
            key += ' ';
        }
        // The last word may overshoot and is cut, so each line has 106 bytes: 36 of key, 60 of
        // fields, 8 of quotes and commas, then CR LF.
        key.resize(36);
        text += '"' + key + "\",\"" + std::string(30, 'a' + static_cast<char>(i % 26)) + "\",\"" +
                std::string(30, ' ') + "\"\r\n";
    }
    return text;
}

TEST_F(SortFilter, MatchesCaseFoldedByteSortOnAscii) {
    const std::string printable =
        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCXYZ[\\]^_`abcxyz{|}~\t\r\x01\x7f";
    // The case with no final line end must give A, a, B, b, c, _x: letters fold to capitals, so
    // '_' (0x5F) comes after 'Z' (0x5A).
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"one line", "Hello\n"},
        {"one line without its line end", "Hello"},
        {"only line ends", "\n\n\n"},
        {"no final line end", "b\nA\na\nB\n_x\nc"},
        {"many equal keys", randomLines(1, 5000, "aAbB", 3)},
        {"same letters in every case", randomLines(2, 3000, "eE", 6, false)},
        {"printable and control bytes", randomLines(3, 20000, printable, 20)},
        {"work-file lines", workFileLines(4, 3000)},
        {"lines longer than the budget",
         randomLines(5, 3, "xyzXYZ", 300000) + randomLines(6, 500, "xyzXYZ", 40)},
        {"many spill runs", randomLines(7, 200000, printable, 14, false)},
    };
    for (const auto& c : cases) {
        const std::string expected = gnuSort(c.input);
        EXPECT_EQ(ourSort(c.input, std::size_t{256} << 20), expected) << c.name << ", in memory";
        EXPECT_EQ(ourSort(c.input, tinyBudget), expected) << c.name << ", spilled";
        EXPECT_EQ(ourSort(c.input, tinyBudget, 1), expected) << c.name << ", one thread";
        // A chunk here is at most 917504 bytes, below the 1 MiB of work that earns a merge thread,
        // so several threads can merge only when runs are read back from spill files.
        EXPECT_EQ(ourSort(c.input, std::size_t{1} << 20, 8), expected)
            << c.name << ", merged in pieces on eight threads";
        EXPECT_TRUE(spillDirectoryEmpty()) << c.name;
    }
}

TEST_F(SortFilter, MatchesOnAMillionLines) {
    const std::string input =
        randomLines(11, 1000000, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ _-", 24);
    const std::string expected = gnuSort(input);
    // Compared inside ASSERT_TRUE so that a mismatch does not print two texts of a million lines.
    ASSERT_TRUE(ourSort(input, std::size_t{256} << 20, 8) == expected);
    ASSERT_TRUE(ourSort(input, std::size_t{4} << 20, 8) == expected);
    EXPECT_TRUE(spillDirectoryEmpty());
}

TEST_F(SortFilter, AFileReadInSlicesSortsAsOneRead) {
    // At 106 bytes a line the first case has 15,900,016 bytes, more than the 14,680,064 that a 16
    // MiB budget gives a chunk, so it must spill.
    const struct {
        const char* name;
        std::string input;
    } cases[] = {
        {"work-file lines, the last without its line end",
         workFileLines(17, 150000) + "\"last\",\"line\",\"\""},
        // The slices read after the long lines bring more keys than their room was meant for,
        // and what did not fit is read again.
        {"long lines, then far shorter ones",
         randomLines(15, 30000, "pqrsPQRS", 400) + randomLines(16, 2000000, "pqrsPQRS", 4)},
    };
    for (const auto& c : cases) {
        const std::string expected = gnuSort(c.input);
        EXPECT_TRUE(ourSort(c.input, std::size_t{16} << 20, 4) == expected)
            << c.name << ", spilled";
        EXPECT_TRUE(spillDirectoryEmpty()) << c.name;
        // Within the budget the block grows instead, and nothing is spilled.
        writeFile(dir() / "in", c.input);
        const FileHandle in(::open((dir() / "in").c_str(), O_RDONLY));
        const FileHandle out(::open((dir() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
        // ourSort would create its spill folder, so the options are built here with an absent one,
        // where a spill would throw.
        SortOptions options;
        options.memoryBudget = std::size_t{256} << 20;
        options.temporaryDirectory = (dir() / "no-such-folder").string();
        options.threads = 4;
        EXPECT_NO_THROW(sortLines(in.get(), out.get(), options)) << c.name;
        EXPECT_TRUE(readFile(dir() / "out") == expected) << c.name << ", in memory";
    }
}

TEST_F(SortFilter, LettersAbove127SortWithTheirCapitals) {
    // Written by hand, since gnuSort does not fold these bytes. Some literals are split because a
    // hex escape takes in every hex digit after it: 0x80 followed by "a" would be read as the
    // single value 0x80a.
    const std::vector<std::string> expected = {
        "Apfel",
        "\x84pfel",  // a umlaut: ties with Apfel as APFEL, then 0x84 > 'A'
        "\x8epfel",  // A umlaut: the same tie, and 0x8E > 0x84
        "\x80"
        "a",  // C cedilla: CA, before CAFE
        "cafe",
        "caf\x82",  // e acute: ties with cafe, after it by its byte
        "cafg",
        "Ma\xa5"
        "ana",  // N tilde: MANANA
        "ma\xa4"
        "ana",        // n tilde: MANANA, 'm' after 'M'
        "M\x81ller",  // u umlaut: MULLER
        "Mz",
        "Z",
        "\x9b",  // the cent sign is no letter: after every capital
        "\xba",
    };
    std::string sorted;
    for (const std::string& line : expected)
        sorted += line + "\n";
    std::string reversed;
    for (auto line = expected.rbegin(); line != expected.rend(); ++line)
        reversed += *line + "\n";
    EXPECT_EQ(ourSort(reversed, std::size_t{1} << 20), sorted);
    EXPECT_EQ(ourSort(sorted, tinyBudget), sorted);
}

TEST_F(SortFilter, MatchesTheDefinitionOnArbitraryBytes) {
    // Zero bytes stay in the alphabet, so a line's length must not come from a terminator.
    std::string everyByteButLineFeed;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\n')
            everyByteButLineFeed += static_cast<char>(byte);
    for (const std::string& alphabet :
         {everyByteButLineFeed, std::string("aA\x84\x8e\x83\xa0\x85\x86\x8f\x91\x92")}) {
        const std::string input = randomLines(12, 30000, alphabet, 30);
        std::vector<std::string> lines;
        // The input must end in a line feed, as text after the last one would be missing from the
        // expected lines.
        for (std::size_t at = 0, end; (end = input.find('\n', at)) != std::string::npos;
             at = end + 1)
            lines.push_back(input.substr(at, end - at));
        std::sort(lines.begin(), lines.end(), referenceBefore);
        std::string expected;
        for (const std::string& line : lines)
            expected += line + "\n";
        EXPECT_TRUE(ourSort(input, std::size_t{64} << 20) == expected);
        EXPECT_TRUE(ourSort(input, tinyBudget) == expected);
    }
}

TEST_F(SortFilter, SpillsOnlyBeyondTheBudget) {
    const std::string input = randomLines(8, 20000, "abcABC", 20);
    // The path is spelled out below because calling spillDirectory() again would bring the folder
    // back.
    std::filesystem::remove(spillDirectory());
    SortOptions options;
    options.temporaryDirectory = (dir() / "spill").string();
    writeFile(dir() / "in", input);
    const FileHandle in(::open((dir() / "in").c_str(), O_RDONLY));
    const FileHandle out(::open("/dev/null", O_WRONLY));
    options.memoryBudget = tinyBudget;
    // With no spill directory the spill fails: proof that the small budget spills.
    EXPECT_THROW(sortLines(in.get(), out.get(), options), SortFailure);
    // The failed sort has already read from this descriptor; without going back, the second would
    // start partway through the input.
    ASSERT_EQ(::lseek(in.get(), 0, SEEK_SET), 0);
    options.memoryBudget = std::size_t{16} << 20;
    EXPECT_NO_THROW(sortLines(in.get(), out.get(), options));
}

TEST_F(SortFilter, APipeWithNoSizeSortsInMemoryAsItsLinesCome) {
    // Short lines need far more room for their keys than for their bytes: the block grows from
    // its first small mapping many times, keys and all.
    const std::string input =
        randomLines(13, 400000, "abcABC", 6) + randomLines(14, 20000, "xyz", 90);
    const std::string expected = gnuSort(input);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // A pipe holds far less than this input, so writing it all before the sort reads would block
    // for good. Closing the write end tells the sort that the input is over.
    std::thread writer([&] {
        EXPECT_EQ(writeAll(pipe[1], input).error(), 0);
        ::close(pipe[1]);
    });
    const FileHandle in(pipe[0]);
    writeFile(dir() / "out", "");
    const FileHandle out(::open((dir() / "out").c_str(), O_WRONLY));
    SortOptions options;
    options.memoryBudget = std::size_t{64} << 20;
    // With no spill folder a spill would fail.
    options.temporaryDirectory = (dir() / "no-such-folder").string();
    options.threads = 4;
    // An exception leaving the test here would destroy the still joinable writer and end the whole
    // test program.
    EXPECT_NO_THROW(sortLines(in.get(), out.get(), options));
    writer.join();
    EXPECT_TRUE(readFile(dir() / "out") == expected);
}

TEST_F(SortFilter, FullOutputDiskIsAnError) {
    writeFile(dir() / "in", randomLines(9, 1000, "ab", 10));
    const FileHandle in(::open((dir() / "in").c_str(), O_RDONLY));
    // Linux fails writes to this device with ENOSPC, whose strerror text the failure must carry.
    const FileHandle full(::open("/dev/full", O_WRONLY));
    ASSERT_TRUE(full.valid());
    SortOptions options;
    options.temporaryDirectory = spillDirectory().string();
    try {
        sortLines(in.get(), full.get(), options);
        ADD_FAILURE() << "no error";
    } catch (const SortFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("No space left"), std::string::npos)
            << failure.what();
    }
}

// With a 64-bit size, 17179869184G is 2^34 times 2^30, which is 2^64 and just too large;
// 17179869183G would still fit. The row of nines overflows before any unit is looked at, and 12MB
// fails because only one character may follow the digits.
TEST(MemoryBudget, ParsesBytesWithUnits) {
    const struct {
        const char* text;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"65536", 65536},
        {"64K", 65536},
        {"64k", 65536},
        {"256M", 256u << 20},
        {"1G", 1u << 30},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"12X", std::nullopt},
        {"12MB", std::nullopt},
        {"-5", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"17179869184G", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseMemoryBudget(c.text), c.expected) << c.text;
}

}  // namespace

}  // namespace kelvora
