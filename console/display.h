#pragma once

namespace kelvora {

class Screen;

/// Where the screen model is shown: the terminal, or nothing while running headless.
class Display {
  public:
    virtual ~Display() = default;
    /// The screen has changed; the display may wait and coalesce several changes into one frame.
    virtual void changed(const Screen& screen) = 0;
    /// Brings the display up to date now (before a key wait, before a command, at exit).
    virtual void flush(const Screen& screen) = 0;
    /// Hands the terminal back in its original mode while a command runs.
    virtual void suspend(const Screen& screen) = 0;
    /// Takes the terminal again after a command and redraws the whole screen.
    virtual void resume(const Screen& screen) = 0;
    /// Last call: shows the final screen and restores the terminal for the shell.
    virtual void finish(const Screen& screen) = 0;
};

}  // namespace kelvora
