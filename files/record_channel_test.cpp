/*
 * Checks that a record channel's buffering by blocks cannot be told from record-by-record file
 * access, except in when bytes reach the disk. The random test sends the same reads and writes to
 * a channel and to an in-memory FileModel, comparing each read at once and the file itself after a
 * flush or the close. The second test pins down the moments of write-out by watching the file's
 * size.
 */
#include "files/record_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>

#include "testing/filled_entry.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

constexpr long long block = RecordChannel::blockRecords;

class RecordBlocks : public TempDirTest {};

std::string bytesOf(const ListEntry& entry) {
    return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

/// The file as record-by-record pread and pwrite would leave it.
class FileModel {
  public:
    explicit FileModel(std::string bytes) : bytes_(std::move(bytes)) {}
    void write(long long record, const ListEntry& entry) {
        // Records count from 1, so record 1 starts at byte 0 and record 3 at byte 192.
        const auto at = static_cast<std::size_t>(record - 1) * sizeof entry;
        // Growing first keeps replace() within the string; a gap before the record becomes zero
        // bytes, which is how a hole in a file reads.
        if (bytes_.size() < at + sizeof entry)
            bytes_.resize(at + sizeof entry, '\0');
        bytes_.replace(at, sizeof entry, bytesOf(entry));
    }
    /// The record's bytes, zero bytes after the end; `complete` tells whether all 96 were there.
    std::string read(long long record, bool& complete) const {
        const auto at = static_cast<std::size_t>(record - 1) * sizeof(ListEntry);
        // The size check keeps substr() from throwing when the record starts past the end. With
        // 250 bytes, record 3 starts at 192 and yields 58 bytes: incomplete, then padded with 38
        // zero bytes.
        std::string bytes = at < bytes_.size() ? bytes_.substr(at, sizeof(ListEntry)) : "";
        complete = bytes.size() == sizeof(ListEntry);
        bytes.resize(sizeof(ListEntry), '\0');
        return bytes;
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// Runs of reads, of writes and of both, long and short, continuing, jumping ahead (past the end,
// leaving holes) and back, across block boundaries: every read compared with record-by-record
// access, and the file itself after every flush and at the close.
TEST_F(RecordBlocks, ReadsAndWritesActAsRecordByRecordAccess) {
    // An empty file, two records plus 58 bytes of a third, one block plus 40 bytes of a record,
    // and exactly two blocks.
    const std::size_t startSizes[] = {0, 250, static_cast<std::size_t>(block) * 96 + 40,
                                      static_cast<std::size_t>(2 * block) * 96};
    std::mt19937 random(2026);
    auto below = [&](long long limit) { return static_cast<long long>(random() % limit); };
    for (const std::size_t startSize : startSizes) {
        std::string start(startSize, '\0');
        for (char& byte : start)
            byte = static_cast<char>('a' + below(26));
        writeFile("dir.lst", start);
        FileModel model(start);
        auto channel = RecordChannel::open("dir.lst", {"dir.lst", "DIR.LST"});
        long long record = 1;
        for (int run = 0; run < 40; ++run) {
            // 0 jumps anywhere from record 1 to 3 * block + 10, 1 steps back but not before record
            // 1, and 2 or 3 carries on where the last run stopped.
            const long long where = below(4);
            if (where == 0)
                record = 1 + below(3 * block + 10);
            else if (where == 1)
                record = std::max(1LL, record - below(3 * block));
            const long long length = below(3) == 0 ? 1 + below(20) : 1 + below(2 * block);
            // 0 makes the run all reads and 100 all writes, since below(100) gives 0 to 99.
            const long long writes = std::array<long long, 3>{0, 50, 100}[below(3)];  // percent
            for (long long k = 0; k < length; ++k, ++record) {
                if (below(100) < writes) {
                    const ListEntry entry = filledEntry(static_cast<char>('A' + (run + k) % 26));
                    channel->write(record, entry);
                    model.write(record, entry);
                    ASSERT_FALSE(channel->shortRead());
                    continue;
                }
                // The '#' occurs nowhere in the file, so bytes the read leaves untouched show up
                // in the comparison.
                ListEntry entry = filledEntry('#');
                channel->read(record, entry);
                bool complete = false;
                ASSERT_EQ(bytesOf(entry), model.read(record, complete))
                    << "size " << startSize << ", run " << run << ", record " << record;
                ASSERT_EQ(channel->shortRead(), !complete)
                    << "run " << run << ", record " << record;
            }
            if (below(4) == 0) {
                channel->flush();
                ASSERT_EQ(readFile("dir.lst"), model.bytes())
                    << "size " << startSize << ", run " << run;
            }
        }
        channel->close();
        EXPECT_EQ(readFile("dir.lst"), model.bytes()) << "size " << startSize;
    }
}

TEST_F(RecordBlocks, PendingRecordsGoOutWhenTheBlockFillsOrIsLeft) {
    auto channel = RecordChannel::open("dir.lst", {"dir.lst", "DIR.LST"});
    for (long long record = 1; record < block; ++record)
        channel->write(record, filledEntry('w'));
    ListEntry entry = filledEntry('#');
    channel->read(block - 1, entry);
    EXPECT_EQ(bytesOf(entry), std::string(96, 'w')) << "a read sees the pending records";
    EXPECT_EQ(std::filesystem::file_size("dir.lst"), 0u) << "still pending";
    channel->write(block, filledEntry('w'));
    EXPECT_EQ(std::filesystem::file_size("dir.lst"), static_cast<std::uintmax_t>(block) * 96)
        << "the block is full";

    // Starts a second block, which stays pending, so the size does not move.
    channel->write(block + 1, filledEntry('x'));
    EXPECT_EQ(std::filesystem::file_size("dir.lst"), static_cast<std::uintmax_t>(block) * 96);
    // Record 1 lies outside the block now held, so the pending record has to go out first.
    channel->read(1, entry);
    EXPECT_EQ(std::filesystem::file_size("dir.lst"), static_cast<std::uintmax_t>(block + 1) * 96)
        << "the read left the block";
    channel->close();
}

}  // namespace

}  // namespace kelvora
