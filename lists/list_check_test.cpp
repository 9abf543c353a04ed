#include "lists/list_check.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/file_handle.h"
#include "files/record_channel.h"

namespace kelvora {

namespace {

/// A record of three fields padded with spaces.
std::string record(std::string first, std::string second, std::string sort) {
    first.resize(30, ' ');
    second.resize(30, ' ');
    sort.resize(36, ' ');
    return first + second + sort;
}

FileHandle listFile(std::string_view bytes) {
    FileHandle file(::memfd_create("list", MFD_CLOEXEC));
    EXPECT_EQ(::write(file.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(file.get(), 0, SEEK_SET);
    return file;
}

struct CheckCase {
    const char* what;
    std::string list;
    long long records;
    std::size_t partialBytes;
    std::optional<long long> firstBlank;
    std::optional<long long> firstOutOfOrder;
    bool clean;
};

// What the stages will do: sort texts compared as the sort compares them (letters whatever
// their case, accented letters as their plain capitals, then the first and second texts), blank
// as the filter reads it back from a work file (line ends and zero bytes come back as spaces).
TEST(ListCheck, FindsWhatTheStagesWillFind) {
    const std::string a = record("1", "x", "apple");
    const std::string b = record("2", "x", "Banana");
    const std::string blank = record("3", "x", "");
    const CheckCase cases[] = {
        {"empty", "", 0, 0, {}, {}, true},
        {"in order, whatever the case", a + b, 2, 0, {}, {}, true},
        {"out of order", b + a, 2, 0, {}, 2, true},
        {"accented as plain capitals",
         record("", "",
                "\x8E"
                "rger") +
             record("", "", "Apfel"),
         2,
         0,
         {},
         2,
         true},
        {"ties by the first text",
         record("b", "", "same") + record("a", "", "same"),
         2,
         0,
         {},
         2,
         true},
        {"a blank sort text last", a + b + blank, 3, 0, 3, {}, true},
        // The records after it keep their places: their order is not looked at.
        {"a blank sort text before others", a + blank + b + a, 4, 0, 2, {}, false},
        {"line ends and zero bytes read back as blanks",
         a + record("3", "x", std::string("\r\n\0\x1A", 4)),
         2,
         0,
         2,
         {},
         true},
        {"a quote is no blank", a + record("3", "x", "\""), 2, 0, {}, 2, true},
        {"a partial record", a + b + std::string(50, 'c'), 2, 50, 3, {}, false},
        {"a partial record with its sort text",
         a + record("c", "", "zoo").substr(0, 70),
         1,
         70,
         {},
         {},
         false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FileHandle list = listFile(c.list);
        const ListFindings findings = examineList(list.get(), "list.lst");
        EXPECT_EQ(findings.records, c.records);
        EXPECT_EQ(findings.partialBytes, c.partialBytes);
        EXPECT_EQ(findings.firstBlank, c.firstBlank);
        EXPECT_EQ(findings.firstOutOfOrder, c.firstOutOfOrder);
        EXPECT_EQ(findings.clean(), c.clean);
        EXPECT_FALSE(findings.beyondLimit);
    }
}

TEST(ListCheck, ReportsInWords) {
    ListFindings partial{2, 50, 3, {}, false};
    EXPECT_EQ(findingsReport(partial, "people.lst"),
              "people.lst: 2 records and a partial one: the file ends in 50 bytes more, which "
              "kelvora reads as record 3, its missing 46 bytes as zero bytes\n"
              "record 3 has a blank sort text: sorting stops there\n"
              "records 1 to 2 are in order\n");
    ListFindings blank{9, 0, 5, 3, false};
    EXPECT_EQ(findingsReport(blank, "x.lst"),
              "x.lst: 9 records\n"
              "record 5 has a blank sort text: sorting stops there, and records 5 to 9 keep their "
              "places\n"
              "records 1 to 4 are not in order: record 3 sorts before record 2\n");
    EXPECT_EQ(findingsReport({1, 0, {}, {}, false}, "one.lst"),
              "one.lst: 1 record\nrecord 1 is sorted alone\n");
    EXPECT_EQ(findingsReport({0, 0, {}, {}, false}, "none.lst"),
              "none.lst: 0 records\nno record is sorted\n");
}

// A list past the largest a list can be is refused before anything else, so nothing more of it
// is read (a sparse file holds no bytes to read).
TEST(ListCheck, ALongerListThanAnyIsRefused) {
    const FileHandle list = listFile("");
    ASSERT_EQ(
        ::ftruncate(list.get(), RecordChannel::maxRecordNumber * RecordChannel::recordLength + 1),
        0);
    const ListFindings findings = examineList(list.get(), "big.lst");
    EXPECT_TRUE(findings.beyondLimit);
    EXPECT_FALSE(findings.clean());
    EXPECT_EQ(findingsReport(findings, "big.lst"),
              "big.lst: 44739244 records, more than the 44739243 a list file can have: "
              "kelvora refuses it before it copies anything\n");
}

}  // namespace

}  // namespace kelvora
