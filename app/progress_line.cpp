#include "app/progress_line.h"

#include <utility>

#include "core/system_io.h"

namespace kelvora {

std::string progressText(Stage stage, std::uint64_t done, long long total,
                         std::chrono::seconds elapsed) {
    std::string text = "kelvora: " + std::string(stageName(stage)) + ": ";
    if (stage == Stage::Sort)
        return text + std::to_string(elapsed.count()) + " s";
    text += std::to_string(done);
    if (total >= 0 && done <= static_cast<std::uint64_t>(total))
        text += " of " + std::to_string(total);
    return text + (stage == Stage::Listing ? " lines" : " entries");
}

ProgressLine::ProgressLine(Display& inner, int fd, Clock clock)
    : inner_(inner), fd_(fd), clock_(std::move(clock)), lastShown_(clock_()) {}

void ProgressLine::changed(const Screen& screen) {
    inner_.changed(screen);
    update();
}

void ProgressLine::flush(const Screen& screen) {
    inner_.flush(screen);
    update();
}

void ProgressLine::finish(const Screen& screen) {
    // Carriage return, then erase to the end of the line (EL 0): the terminal as it was.
    if (shown_)
        writeAllOrGiveUp(fd_, "\r\x1b[K");
    shown_ = false;
    inner_.finish(screen);
}

void ProgressLine::stageBegins(Stage stage, long long total) {
    stage_ = stage;
    stageStart_ = clock_();
    done_ = 0;
    total_ = total;
}

void ProgressLine::update() {
    if (!stage_)
        return;
    const std::chrono::steady_clock::time_point now = clock_();
    // The first line too waits for its turn: a run that is over within it shows none.
    if (now - lastShown_ < interval)
        return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - stageStart_);
    // Kept within one row of an 80-column terminal, so the carriage return reaches its start.
    const std::string text = progressText(*stage_, done_, total_, elapsed).substr(0, 79);
    writeAllOrGiveUp(fd_, "\r" + text + "\x1b[K");
    lastShown_ = now;
    shown_ = true;
}

}  // namespace kelvora
