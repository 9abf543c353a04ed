#pragma once

#include <cstdint>
#include <string>

#include "app/continuation.h"
#include "app/counting_keyboard.h"

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;

/// The driver: the start sequence, the title screen and the stages in their fixed order, the error
/// trap's continuation loop and the program end. Owns `listName`, `listFile` and `entryCount`.
class Program {
  public:
    /// `keys` is the keyboard the console reads from; its count of keys typed is progress. The
    /// break keys close every file through the program, and every command finds the open files
    /// written out.
    Program(Console& console, ChannelTable& channels, CommandShell& shell,
            const CountingKeyboard& keys);

    /// Runs to the program end: every file closed, the screen left as it is.
    void run();

    const std::string& listName() const { return listName_; }
    const std::string& listFile() const { return listFile_; }
    long long entryCount() const { return entryCount_; }

  private:
    void runFrom(Continuation point);
    void runTitleAndStages();
    std::uint64_t progress() const { return keys_.count() + linesWritten_; }

    Console& console_;
    ChannelTable& channels_;
    CommandShell& shell_;
    const CountingKeyboard& keys_;
    std::string listName_;
    std::string listFile_;
    long long entryCount_ = 0;
    std::uint64_t linesWritten_ = 0;
};

}  // namespace kelvora
