/*
 * Checks which files the opens and the command check accept: regular files pass, directly or
 * through a symlink, while a FIFO, a socket or a device is refused with code 75. The tests build
 * such files in a temporary directory and go through ChannelTable's three kinds of open, or
 * through requireRegularForCommand(). The refused opens run under an alarm, because a wrong open
 * could hang rather than fail.
 */
#include "protection/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>

#include "files/channel_table.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

using Codes = std::vector<int>;

class IrregularFiles : public TempDirTest {};

// bind() is what creates the name in the directory, and the name stays after the descriptor is
// closed.
void makeSocket(const char* name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A FIFO without a reader or writer would hold an open forever, a device or a socket would fail
// with codes of their own; every open refuses them all alike, at once.
TEST_F(IrregularFiles, EveryOpenRefusesThemWith75WithoutWaiting) {
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    makeSocket("socket");
    std::filesystem::create_symlink("/dev/null", "device");
    std::filesystem::create_symlink("fifo", "to-fifo");
    // Should an open wait after all, SIGALRM ends the process after 10 seconds instead of leaving
    // the test hanging.
    Codes codes = codesInChild([] {
        ::alarm(10);
        Codes found;
        ChannelTable table;
        for (const char* name : {"fifo", "socket", "device", "to-fifo"}) {
            found.push_back(
                codeNumber([&] { table.openRecordFile(ResolvedName::program(name), 1); }));
            found.push_back(
                codeNumber([&] { table.openOutputFile(ResolvedName::program(name), 2); }));
            found.push_back(
                codeNumber([&] { table.openInputFile(ResolvedName::program(name), 3); }));
        }
        return found;
    });
    // Four names times three kinds of open give 12 codes; the parentheses build 12 copies of 75,
    // where braces would build a list of two numbers.
    EXPECT_EQ(codes, Codes(12, 75));
    EXPECT_EQ(std::filesystem::status("fifo").type(), std::filesystem::file_type::fifo);
}

TEST_F(IrregularFiles, RegularFilesOpenThroughSymlinksAndWithoutBlockingReads) {
    writeFile("list", std::string(96, 'a'));
    std::filesystem::create_symlink("list", "link");
    ChannelTable table;
    table.openRecordFile(ResolvedName::program("link"), 1);
    ListEntry entry;
    table.readRecord(1, 1, entry);
    EXPECT_EQ(entry.firstText[0], 'a');
    table.openInputFile(ResolvedName::program("link"), 2);
    EXPECT_FALSE(table.endOfFile(2));
}

TEST_F(IrregularFiles, CommandFilesMustBeRegularOrMissing) {
    ASSERT_EQ(::mkfifo("sortdir3", 0644), 0);
    writeFile("sortdir2", "x");
    // The upper-case name has to lead to the lower-case sortdir3 on disk.
    EXPECT_EQ(codeOf([] { requireRegularForCommand(ResolvedName::command("SORTDIR3")); }),
              ErrorCode::PathFileAccessError);
    EXPECT_EQ(codeOf([] { requireRegularForCommand(ResolvedName::command("sortdir2")); }),
              std::nullopt);
    EXPECT_EQ(codeOf([] { requireRegularForCommand(ResolvedName::command("missing")); }),
              std::nullopt);
    EXPECT_EQ(codeOf([] { requireRegularForCommand(ResolvedName::command("bad<name")); }),
              std::nullopt);
}

}  // namespace

}  // namespace kelvora
