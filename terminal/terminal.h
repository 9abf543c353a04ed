#pragma once

#include <termios.h>

#include <string_view>

namespace kelvora {

/// The terminal the program runs on: its original modes are saved when this is made and put back
/// when it goes (and by the signal handlers it installs, on any other way out).
class Terminal {
  public:
    struct Size {
        int rows;
        int columns;
    };

    /// Saves the modes of `inputFd` and installs the restoring signal handlers.
    Terminal(int inputFd, int outputFd);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    /// Bytes as they are typed: no echo, no line editing, no signals from the Ctrl keys (Ctrl+C
    /// arrives as a key), no translation of output.
    void enterRawMode();
    /// What hands the screen back to the shell: default colours (SGR 0), the terminal's default
    /// cursor shape (DECSCUSR 0) and a visible cursor (DECTCEM).
    static constexpr std::string_view leaveSequence = "\x1b[0m\x1b[0 q\x1b[?25h";

    /// Puts the original modes back.
    void restoreModes();
    /// Rows and columns as the terminal reports them (80 x 25 when it does not).
    Size size() const;

    int inputFd() const { return inputFd_; }
    int outputFd() const { return outputFd_; }

  private:
    int inputFd_;
    int outputFd_;
    termios original_{};
    bool haveOriginal_ = false;
    bool raw_ = false;
};

}  // namespace kelvora
