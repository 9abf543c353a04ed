#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "console/display.h"
#include "terminal/terminal.h"
#include "terminal/terminal_renderer.h"

namespace kelvora {

/// Shows the screen on the terminal the program runs in: raw mode while the program runs, the
/// terminal cleared at start (no alternate screen, so the last screen stays when the program
/// ends), changes coalesced into at most about 60 frames a second, one write() per frame. What is
/// not shown yet it tells from the screen's version.
class TerminalDisplay : public Display {
  public:
    /// Takes the terminal on `inputFd` / `outputFd` into raw mode and clears it. `utf8` and
    /// `colour` as the renderer takes them; the cursor's shape is set only when there is a
    /// `cursorShapeReset` to put the terminal's own back at the end. Without `readsKeys` the
    /// Ctrl keys keep their signals (Terminal::enterRawMode).
    TerminalDisplay(int inputFd, int outputFd, bool utf8, bool colour = true,
                    std::optional<std::string> cursorShapeReset = std::nullopt,
                    bool readsKeys = true);
    /// Restores the terminal's modes when finish() has not.
    ~TerminalDisplay() override;

    void changed(const Screen& screen) override;
    void flush(const Screen& screen) override;
    void finish(const Screen& screen) override;

    /// Draws the last screen passed in when it has changed since its last frame, or all of it when
    /// the terminal's size has changed or the program was continued after a stop. Called before
    /// waiting for a key.
    void drawPending();

    /// Frames are at least this far apart, unless flushed.
    static constexpr std::chrono::milliseconds frameInterval{16};

  private:
    /// Draws `screen` unless the terminal shows it already.
    void drawIfDue(const Screen& screen);
    void draw(const Screen& screen);
    /// Takes a new size of the terminal and a need to draw everything into account; true when
    /// there was a request.
    bool applyRedrawRequest();
    void send();

    Terminal terminal_;
    TerminalRenderer renderer_;
    std::string buffer_;
    const Screen* latest_ = nullptr;
    const Screen* drawnScreen_ = nullptr;  ///< the screen of the last frame, at `drawnVersion_`
    std::uint64_t drawnVersion_ = 0;
    std::uint64_t beepsSounded_ = 0;  ///< of the screen's beeps, the ones already sent
    bool finished_ = false;
    std::int64_t lastFrame_ = INT64_MIN / 2;  ///< coarse monotonic milliseconds
};

}  // namespace kelvora
