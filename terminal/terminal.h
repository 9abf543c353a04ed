#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "terminal/terminal_restore.h"

namespace kelvora {

/// The terminal the program runs on: its original modes are saved when this is made and put back
/// when it goes (and by its hook of the signal chain, on any other way out).
class Terminal {
  public:
    struct Size {
        int rows;
        int columns;
    };

    /// Saves the modes of `inputFd` and pushes the hook that restores them on a signal.
    /// `cursorShapeReset` puts the terminal's own cursor shape back (empty when the program never
    /// changes it).
    Terminal(int inputFd, int outputFd, std::string_view cursorShapeReset = {});
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    /// Bytes as they are typed: no echo, no line editing, no signals from the Ctrl keys (Ctrl+C
    /// arrives as a key), no translation of output. With `keysSignal` the Ctrl keys still send
    /// their signals: for a run that reads no key, which Ctrl+C then stops as any command.
    void enterRawMode(bool keysSignal = false);
    /// What hands the screen back to the shell: default colours (SGR 0), the terminal's own
    /// cursor shape (the reset given), the cursor on a fresh line below the screen's 25 rows (to
    /// row 25, or the last row of a smaller terminal, then CR LF, which scrolls one row when that
    /// row is the terminal's last) and visible (DECTCEM). The shell's prompt then starts under
    /// the last screen.
    std::string_view leaveSequence() const { return leaveSequence_; }

    /// Puts the original modes back.
    void restoreModes();
    /// Rows and columns as the terminal reports them (80 x 25 when it does not).
    Size size() const;

    int outputFd() const { return outputFd_; }

    /// True once after each change of the terminal's size or continue after a stop: the screen
    /// must be drawn anew.
    bool takeRedrawRequest() { return restore_ && restore_->takeRedrawRequest(); }

  private:
    int inputFd_;
    int outputFd_;
    std::string leaveSequence_;
    termios original_{};
    bool haveOriginal_ = false;
    bool raw_ = false;
    /// While the original modes are known.
    std::optional<TerminalRestore> restore_;
};

}  // namespace kelvora
