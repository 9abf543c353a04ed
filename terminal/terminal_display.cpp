#include "terminal/terminal_display.h"

#include <time.h>

#include <algorithm>
#include <cstdint>

#include "console/screen.h"
#include "core/write_all.h"
#include "terminal/signal_handlers.h"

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

TerminalDisplay::TerminalDisplay(int inputFd, int outputFd, bool utf8)
    : terminal_(inputFd, outputFd), renderer_(utf8) {
    terminal_.enterRawMode();
    // Default colours, cursor home, erase the display (ED 2): the program starts on a clear
    // terminal even before its first frame.
    buffer_ = "\x1b[0m\x1b[H\x1b[2J";
    send();
    const Terminal::Size size = terminal_.size();
    renderer_.setSize(size.rows, size.columns);
    takeRedrawRequest();
}

TerminalDisplay::~TerminalDisplay() {
    if (!finished_) {
        buffer_ = Terminal::leaveSequence;
        send();
        terminal_.restoreModes();
    }
    disarmTerminalRestore();
}

void TerminalDisplay::send() {
    writeAllOrGiveUp(terminal_.outputFd(), buffer_);
    buffer_.clear();
}

bool TerminalDisplay::applyRedrawRequest() {
    if (!takeRedrawRequest())
        return false;
    const Terminal::Size size = terminal_.size();
    renderer_.setSize(size.rows, size.columns);
    renderer_.invalidate();
    return true;
}

void TerminalDisplay::draw(const Screen& screen) {
    latest_ = &screen;
    applyRedrawRequest();
    // A burst of refused keys sounds a few beeps per frame, not one for each key.
    const std::uint64_t beeps = screen.beepCount() - beepsSounded_;
    beepsSounded_ = screen.beepCount();
    renderer_.render(TerminalFrame::of(screen), static_cast<int>(std::min<std::uint64_t>(beeps, 8)),
                     buffer_);
    send();
    pending_ = false;
    lastFrame_ = nowMs();
}

void TerminalDisplay::changed(const Screen& screen) {
    latest_ = &screen;
    if (nowMs() - lastFrame_ >= frameInterval.count())
        draw(screen);
    else
        pending_ = true;
}

void TerminalDisplay::flush(const Screen& screen) {
    draw(screen);
}

void TerminalDisplay::drawPending() {
    if (latest_ && (applyRedrawRequest() || pending_))
        draw(*latest_);
}

void TerminalDisplay::suspend(const Screen& screen) {
    draw(screen);
    const TerminalFrame frame = TerminalFrame::of(screen);
    renderer_.release(frame, buffer_);
    send();
    terminal_.restoreModes();
}

void TerminalDisplay::resume(const Screen& screen) {
    terminal_.enterRawMode();
    // The terminal may show what a command wrote past the screen model: draw everything anew.
    renderer_.invalidate();
    draw(screen);
}

void TerminalDisplay::finish(const Screen& screen) {
    if (finished_)
        return;
    draw(screen);
    renderer_.release(TerminalFrame::of(screen), buffer_);
    send();
    terminal_.restoreModes();
    finished_ = true;
}

}  // namespace kelvora
