#include "listing/listing_writer.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/progress.h"
#include "files/channel_table.h"
#include "listing/listing_files.h"

namespace kelvora {

namespace {

constexpr long long listSize = 49;
constexpr int shownWidth = 30;

std::string border(char left, char right) {
    return left + std::string(78, '\xCD') + right;
}

std::string shownText(const ListEntry& entry) {
    return {entry.sortText.data(), shownWidth};
}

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

void ListingWriter::write() {
    Console& console = console_;
    ChannelTable& channels = channels_;
    console.setColor(15, 0);
    drawStatusFrame(console);
    console.clearWindow();
    const long long columnSplit = (listSize + 1) / 2;

    printText(channels.textOutput(listingChannel::output), border('\xC9', '\xBB'),
              Separator::LineEnd);
    ListEntry entry;
    for (long long n = 1;; ++n) {
        lineRecord_ = static_cast<std::uint64_t>(n);
        channels.readRecord(listingChannel::list, n, entry);
        const std::string left = shownText(entry);
        channels.readRecord(listingChannel::list, n + columnSplit, entry);
        const std::string right = shownText(entry);
        writeEntryLine(channels.textOutput(listingChannel::output), n, columnSplit, left, right);
        ++progress_.listingLinesWritten;
        echoEntryLine(console, n, columnSplit, left, right);
        if (channels.endOfFile(listingChannel::list))
            break;
    }
    printText(channels.textOutput(listingChannel::output), border('\xC8', '\xBC'),
              Separator::LineEnd);
    channels.closeAll();

    console.resetWindow();
    printText(console, "", Separator::LineEnd);
    console.locate(23, 20);
    printText(console, std::string(20, ' '), Separator::LineEnd);
    console.setColor(12, 0);
    console.locate(22, 17);
    printText(console, "  Your Dir new dir file has been printed - the old backed up as dir.old ",
              Separator::LineEnd);
}

}  // namespace kelvora
