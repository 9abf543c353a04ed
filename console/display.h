#pragma once

namespace kelvora {

class Screen;

/// Where the screen model is shown: the terminal, or nothing while running headless. A display
/// tells from the screen's version what it has not shown yet, so whoever changes the screen need
/// not tell it.
class Display {
  public:
    virtual ~Display() = default;
    /// A chance to show the screen's latest changes; the display may wait and coalesce several
    /// changes into one frame.
    virtual void changed(const Screen& screen) = 0;
    /// Brings the display up to date now (before a key wait, before a command, at exit).
    virtual void flush(const Screen& screen) = 0;
    /// Last call: shows the final screen and restores the terminal for the shell.
    virtual void finish(const Screen& screen) = 0;
};

}  // namespace kelvora
