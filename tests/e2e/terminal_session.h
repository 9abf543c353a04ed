#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/child_process.h"
#include "tests/e2e/emulated_terminal.h"

namespace kelvora {

/// A program running in a pseudo-terminal of its own, its output shown on an emulated terminal:
/// a child process (testing/child_process.h) that leads a session whose controlling terminal
/// the pseudo-terminal is. Keys are typed as the bytes a terminal sends.
class TerminalSession {
  public:
    struct Options {
        std::vector<std::string> argv;
        std::string directory;
        /// NAME=VALUE entries added to (or replacing in) the test's environment.
        std::vector<std::string> environment;
        int rows = 25;
        int columns = 80;
    };

    static constexpr std::chrono::milliseconds deadline{5000};

    explicit TerminalSession(const Options& options);
    /// Kills the program, and what is left of its process group, if it still runs.
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void type(std::string_view bytes);
    /// Reads output until `done` holds or the deadline passes; true when it held.
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = deadline);
    /// Waits until the screen shows `text` somewhere.
    bool waitForText(std::string_view text, std::chrono::milliseconds limit = deadline);
    /// Waits until the program has ended and its output has been read.
    bool waitForExit(std::chrono::milliseconds limit = deadline);
    /// Reads whatever output arrives within `period`.
    void settle(std::chrono::milliseconds period);

    bool exited() const { return exited_; }
    /// The wait status (as waitpid gives it) once exited.
    int status() const { return child_->waitStatus(); }
    pid_t pid() const { return child_->pid(); }
    /// Changes the terminal's size; the program gets SIGWINCH.
    void resize(int rows, int columns);

    const EmulatedTerminal& screen() const { return terminal_; }
    /// A row's text from `column`, `length` cells, as UTF-8.
    std::string text(int row, int column, int length) const;
    /// Every byte the program wrote.
    const std::string& transcript() const { return transcript_; }

  private:
    /// Reads output for up to `timeout`; false when the terminal has closed.
    bool pump(std::chrono::milliseconds timeout);
    /// Reads the output still buffered after the program ended.
    void drain();
    void reap();

    EmulatedTerminal terminal_;
    int master_ = -1;
    std::optional<ChildProcess> child_;
    bool exited_ = false;
    bool closed_ = false;
    std::string transcript_;
};

}  // namespace kelvora
