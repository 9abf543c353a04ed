#pragma once

#include "lists/list_command_line.h"

namespace kelvora {

/// The commands of kelvora-list, each on the list file `command.list`, with standard input,
/// output and error; each returns the exit status (0 done, 1 refused) after writing any refusal
/// on standard error. A failure of the system raises its code (the one catch is in main).

/// Writes the list's records to standard output as CSV.
int runExport(const ListCommandLine& command);
/// Makes the list from the CSV on standard input.
int runImport(const ListCommandLine& command);
/// Says on standard output what the main program will find in the list; 1 when it would not
/// sort the whole list or would refuse it.
int runCheck(const ListCommandLine& command);

}  // namespace kelvora
