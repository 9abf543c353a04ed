/*
 * Writes the list as a box of two columns to the text channel and echoes its lines on the console.
 * For line n, write() reads record n and the one columnSplit further on, and it stops when the
 * record channel reports its end. listingLineCount() works out the number of lines from the file
 * size alone, so a change to the loop or to the split must keep the two in step. Both channels
 * must be open before write(), which closes them.
 */
#include "listing/listing_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/progress.h"
#include "core/stage_events.h"
#include "files/channel_table.h"
#include "files/list_size_limit.h"
#include "listing/listing_files.h"

namespace kelvora {

namespace {

constexpr long long listSize = 49;
constexpr long long columnSplit = (listSize + 1) / 2;
constexpr int shownWidth = 30;

// 78 bytes between two corners make a line of 80.
std::string border(char left, char right) {
    return left + std::string(78, '\xCD') + right;
}

// Takes exactly the first shownWidth bytes, padding included; no terminator is looked for.
std::string shownText(const ListEntry& entry) {
    return {entry.sortText.data(), shownWidth};
}

// The left text ends with a move to the next print zone, which sets the right column apart;
// echoEntryLine() runs the two together instead.
void writeEntryLine(PrintDestination& out, long long n, long long columnSplit,
                    const std::string& left, const std::string& right) {
    printText(out, "\xBA", Separator::Nothing);
    printNumber(out, static_cast<double>(n), Separator::Nothing);
    printText(out, " ", Separator::Nothing);
    printText(out, left, Separator::NextZone);
    printNumber(out, static_cast<double>(n + columnSplit), Separator::Nothing);
    printText(out, " ", Separator::Nothing);
    printText(out, right, Separator::Nothing);
    printText(out, " ", Separator::Nothing);
    printText(out, " ", Separator::Nothing);
    printText(out, "\xBA", Separator::LineEnd);
}

void echoEntryLine(Console& console, long long n, long long columnSplit, const std::string& left,
                   const std::string& right) {
    printNumber(console, static_cast<double>(n), Separator::Nothing);
    printText(console, " ", Separator::Nothing);
    printText(console, left, Separator::Nothing);
    printNumber(console, static_cast<double>(n + columnSplit), Separator::Nothing);
    printText(console, " ", Separator::Nothing);
    printText(console, right, Separator::LineEnd);
}

}  // namespace

long long listingLineCount(const ListingFiles& files) {
    const std::optional<long long> size = listFileSize(files.list);
    if (!size)
        return -1;
    // A line ends the listing once its right record lies past the last whole one.
    const long long wholeRecords = *size / static_cast<long long>(sizeof(ListEntry));
    return std::max(1LL, wholeRecords - columnSplit + 1);
}

void ListingWriter::write() {
    console_.setColor(15, 0);
    drawStatusFrame(console_);
    console_.clearWindow();

    printText(channels_.textOutput(listingChannel::output), border('\xC9', '\xBB'),
              Separator::LineEnd);
    ListEntry entry;
    const HoldingWindowLines holding(console_);
    for (long long n = 1;; ++n) {
        // Set before the reads, so that if one fails lineRecord() tells which line was being made.
        lineRecord_ = static_cast<std::uint64_t>(n);
        channels_.readRecord(listingChannel::list, n, entry);
        // Copied out now, because the next read reuses `entry`.
        const std::string left = shownText(entry);
        channels_.readRecord(listingChannel::list, n + columnSplit, entry);
        const std::string right = shownText(entry);
        writeEntryLine(channels_.textOutput(listingChannel::output), n, columnSplit, left, right);
        // Counted after the line has gone to the text channel and before the echo, so the count
        // follows the listing and not the screen.
        ++progress_.listingLinesWritten;
        events_.entryDone();
        echoEntryLine(console_, n, columnSplit, left, right);
        // Tested after the line is written, so even an empty list gives one line.
        if (channels_.endOfFile(listingChannel::list))
            break;
    }
    printText(channels_.textOutput(listingChannel::output), border('\xC8', '\xBC'),
              Separator::LineEnd);
    // The channels are closed before the message that says the listing is done.
    channels_.closeAll();

    console_.resetWindow();
    printText(console_, "", Separator::LineEnd);
    console_.locate(23, 20);
    printText(console_, std::string(20, ' '), Separator::LineEnd);
    console_.setColor(12, 0);
    console_.locate(22, 17);
    printText(console_, "  Your Dir new dir file has been printed - the old backed up as dir.old ",
              Separator::LineEnd);
}

}  // namespace kelvora
