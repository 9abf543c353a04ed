#pragma once

#include <string>

#include "tests/e2e/emulated_terminal.h"

namespace kelvora {

/// A pseudo-terminal for testing the terminal backend in process: the backend works on the
/// slave side, what it writes is read from the master side into an emulated terminal.
class PtyPair {
  public:
    explicit PtyPair(int rows = 25, int columns = 80);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int slave() const { return slave_; }
    int master() const { return master_; }
    /// Feeds everything written so far to the emulated terminal.
    void pump();
    /// Types bytes as the terminal would send them.
    void type(const std::string& bytes);
    /// Changes the size of the pseudo-terminal and of the emulated terminal.
    void resize(int rows, int columns);
    void closeMaster();

    EmulatedTerminal& terminal() { return terminal_; }
    const std::string& transcript() const { return transcript_; }

  private:
    int master_ = -1;
    int slave_ = -1;
    EmulatedTerminal terminal_;
    std::string transcript_;
};

}  // namespace kelvora
