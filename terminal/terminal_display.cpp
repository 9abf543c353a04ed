#include "terminal/terminal_display.h"

#include <time.h>

#include <algorithm>
#include <cstdint>

#include "console/screen.h"
#include "core/system_io.h"

namespace kelvora {

namespace {

// Milliseconds of the coarse monotonic clock: it is read on every change of the screen, so it
// must cost next to nothing, and its resolution (a few milliseconds) is ample for frame pacing.
std::int64_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

TerminalDisplay::TerminalDisplay(int inputFd, int outputFd, bool utf8, bool colour,
                                 std::optional<std::string> cursorShapeReset, bool readsKeys)
    : terminal_(inputFd, outputFd, cursorShapeReset.value_or("")),
      renderer_(utf8, colour, cursorShapeReset.has_value()) {
    terminal_.enterRawMode(!readsKeys);
    // Default colours, cursor home, erase the display (ED 2): the program starts on a clear
    // terminal even before its first frame.
    buffer_ = "\x1b[0m\x1b[H\x1b[2J";
    send();
    const Terminal::Size size = terminal_.size();
    renderer_.setSize(size.rows, size.columns);
    terminal_.takeRedrawRequest();
}

TerminalDisplay::~TerminalDisplay() {
    if (!finished_) {
        buffer_ = terminal_.leaveSequence();
        send();
        terminal_.restoreModes();
    }
}

void TerminalDisplay::send() {
    writeAllOrGiveUp(terminal_.outputFd(), buffer_);
    buffer_.clear();
}

bool TerminalDisplay::applyRedrawRequest() {
    if (!terminal_.takeRedrawRequest())
        return false;
    const Terminal::Size size = terminal_.size();
    renderer_.setSize(size.rows, size.columns);
    renderer_.invalidate();
    return true;
}

void TerminalDisplay::drawIfDue(const Screen& screen) {
    latest_ = &screen;
    const bool redraw = applyRedrawRequest();
    if (redraw || &screen != drawnScreen_ || screen.version() != drawnVersion_)
        draw(screen);
}

void TerminalDisplay::draw(const Screen& screen) {
    // A burst of refused keys sounds a few beeps per frame, not one for each key.
    const std::uint64_t beeps = screen.beepCount() - beepsSounded_;
    beepsSounded_ = screen.beepCount();
    renderer_.render(TerminalFrame::of(screen), static_cast<int>(std::min<std::uint64_t>(beeps, 8)),
                     buffer_);
    send();
    drawnScreen_ = &screen;
    drawnVersion_ = screen.version();
    lastFrame_ = nowMs();
}

void TerminalDisplay::changed(const Screen& screen) {
    latest_ = &screen;
    if (nowMs() - lastFrame_ >= frameInterval.count())
        drawIfDue(screen);
}

void TerminalDisplay::flush(const Screen& screen) {
    drawIfDue(screen);
}

void TerminalDisplay::drawPending() {
    if (latest_)
        drawIfDue(*latest_);
}

void TerminalDisplay::finish(const Screen& screen) {
    if (finished_)
        return;
    drawIfDue(screen);
    buffer_ += terminal_.leaveSequence();
    send();
    terminal_.restoreModes();
    finished_ = true;
}

}  // namespace kelvora
