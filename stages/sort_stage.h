#pragma once

#include <optional>

#include "core/command_reason.h"

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;
struct RunFiles;

/// Closes the work files and has the interpreter's sort filter order `sortdir2` into `sortdir3`,
/// naming the list file of `files` on the screen. Returns why the sort failed, when the
/// interpreter told it (CommandFile::Read is `sortdir2`, Written `sortdir3`); what follows
/// from it is left to the stages after it, which read `sortdir3`.
std::optional<CommandReason> runSortStage(Console& console, ChannelTable& channels,
                                          CommandShell& shell, const RunFiles& files);

}  // namespace kelvora
