#include "app/progress_line.h"

#include <utility>

#include "console/screen.h"
#include "core/write_all.h"

namespace kelvora {

namespace {

/// The row where the stages say what they do.
constexpr int stageRow = 12;

std::string trimmed(const std::string& row) {
    const std::size_t first = row.find_first_not_of(" \0", 0, 2);
    if (first == std::string::npos)
        return {};
    const std::size_t last = row.find_last_not_of(" \0", std::string::npos, 2);
    return row.substr(first, last - first + 1);
}

}  // namespace

std::string progressText(const std::string& stage, std::uint64_t done, long long total) {
    std::string text = "kelvora: " + stage + ": " + std::to_string(done);
    if (total >= 0 && done <= static_cast<std::uint64_t>(total))
        text += " of " + std::to_string(total);
    return text + " records";
}

ProgressLine::ProgressLine(Display& inner, int fd, ListRecords listRecords, Clock clock)
    : inner_(inner),
      fd_(fd),
      listRecords_(std::move(listRecords)),
      clock_(std::move(clock)),
      lastShown_(clock_()) {}

void ProgressLine::changed(const Screen& screen) {
    inner_.changed(screen);
    update(screen);
}

void ProgressLine::flush(const Screen& screen) {
    inner_.flush(screen);
    update(screen);
}

void ProgressLine::finish(const Screen& screen) {
    // Carriage return, then erase to the end of the line (EL 0): the terminal as it was.
    if (shown_)
        writeAllOrGiveUp(fd_, "\r\x1b[K");
    shown_ = false;
    inner_.finish(screen);
}

void ProgressLine::update(const Screen& screen) {
    // The stage is looked at on every change, so that its count starts where it began.
    const std::string stage = trimmed(screen.rowText(stageRow));
    if (stage.empty())
        return;
    if (stage != stage_) {
        stage_ = stage;
        stageStart_ = screen.lineEndCount();
        total_ = listRecords_ ? listRecords_() : -1;
    }
    const std::chrono::steady_clock::time_point now = clock_();
    // The first line too waits for its turn: a run that is over within it shows none.
    if (now - lastShown_ < interval)
        return;
    // Kept within one row of an 80-column terminal, so the carriage return reaches its start.
    const std::string text =
        progressText(stage_, screen.lineEndCount() - stageStart_, total_).substr(0, 79);
    writeAllOrGiveUp(fd_, "\r" + text + "\x1b[K");
    lastShown_ = now;
    shown_ = true;
}

}  // namespace kelvora
