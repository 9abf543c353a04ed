#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>
#include <string>
#include <variant>

#include "core/file_handle.h"
#include "files/list_entry.h"
#include "lists/list_export.h"
#include "lists/list_import.h"
#include "testing/every_byte_list.h"

namespace kelvora {

namespace {

constexpr std::size_t recordBytes = sizeof(ListEntry);

/// A file in memory holding `bytes`, its position at the start.
FileHandle memoryFile(std::string_view bytes = {}) {
    FileHandle file(::memfd_create("list", MFD_CLOEXEC));
    EXPECT_TRUE(file.valid());
    EXPECT_EQ(::write(file.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(file.get(), 0, SEEK_SET);
    return file;
}

std::string contentsOf(int fd) {
    std::string bytes;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

/// A list whose first 256 records put every byte value in every position, followed by random
/// records whose fields end in spaces, hold zero bytes, quotes and delimiters, or are blank.
std::string randomList(std::mt19937& random) {
    std::string list = everyByteList();
    const std::string favourites = std::string(" \"\0,;\t\r\n\xFF", 10);
    const std::size_t widths[] = {30, 30, 36};
    for (int r = 0; r < 500; ++r) {
        for (const std::size_t width : widths) {
            std::string field;
            const std::size_t text = random() % (width + 1);
            for (std::size_t i = 0; i < text; ++i)
                field += random() % 3 == 0 ? favourites[random() % favourites.size()]
                                           : static_cast<char>(random() % 256);
            field.resize(width, ' ');
            list += field;
        }
    }
    return list;
}

// Export then import gives back every list byte for byte, whatever its bytes, in each of the
// three formats, with and without a header line.
TEST(ListRoundTrip, ExportThenImportGivesBackEveryByte) {
    std::mt19937 random(2901);
    for (const char delimiter : {',', '\t', ';'}) {
        for (const bool header : {false, true}) {
            SCOPED_TRACE(std::string("delimiter ") + delimiter + (header ? ", header" : ""));
            const std::string list = randomList(random);
            const FileHandle original = memoryFile(list);
            const FileHandle csv = memoryFile();
            ASSERT_EQ(exportRecords(original.get(), csv.get(), {delimiter, header}, "list"), 0u);
            const std::string text = contentsOf(csv.get());
            // No control character reaches the text but the line ends (and tabs between fields).
            for (const char c : text) {
                const auto byte = static_cast<unsigned char>(c);
                ASSERT_TRUE(byte >= 32 || c == '\n' || (c == '\t' && delimiter == '\t'))
                    << static_cast<int>(byte);
                ASSERT_NE(byte, 127);
            }
            ::lseek(csv.get(), 0, SEEK_SET);
            const FileHandle copy = memoryFile();
            const std::variant<long long, Refusal> imported =
                importRecords(csv.get(), copy.get(), {delimiter, header}, "copy");
            ASSERT_TRUE(std::holds_alternative<long long>(imported))
                << std::get<Refusal>(imported).reason;
            EXPECT_EQ(std::get<long long>(imported),
                      static_cast<long long>(list.size() / recordBytes));
            EXPECT_TRUE(contentsOf(copy.get()) == list) << "the copy differs";
        }
    }
}

// A partial record at the end goes out as the main program reads it: its bytes, then zero
// bytes.
TEST(ListRoundTrip, APartialRecordIsWrittenWithZeroBytes) {
    const std::string list = std::string(96, 'a') + std::string(50, 'b');
    const FileHandle original = memoryFile(list);
    const FileHandle csv = memoryFile();
    EXPECT_EQ(exportRecords(original.get(), csv.get(), {',', false}, "list"), 50u);
    ::lseek(csv.get(), 0, SEEK_SET);
    const FileHandle copy = memoryFile();
    ASSERT_EQ(std::get<long long>(importRecords(csv.get(), copy.get(), {',', false}, "copy")), 2);
    EXPECT_EQ(contentsOf(copy.get()), list + std::string(46, '\0'));
}

TEST(ListImport, SkipsTheHeaderAndRefusesRecordsPastTheLimit) {
    const FileHandle csv = memoryFile("first,second,sort\na,b,c\nd,e,f\ng,h,i\n");
    const FileHandle copy = memoryFile();
    ImportSettings settings{',', true, 2};
    const std::variant<long long, Refusal> imported =
        importRecords(csv.get(), copy.get(), settings, "copy");
    ASSERT_TRUE(std::holds_alternative<Refusal>(imported));
    EXPECT_EQ(std::get<Refusal>(imported).reason,
              "line 4: more records than the 2 a list file can have");

    ::lseek(csv.get(), 0, SEEK_SET);
    settings.maxRecords = 3;
    ASSERT_EQ(std::get<long long>(importRecords(csv.get(), copy.get(), settings, "copy")), 3);
}

}  // namespace

}  // namespace kelvora
