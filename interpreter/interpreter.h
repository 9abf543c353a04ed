#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sort/sort_filter.h"

namespace kelvora {

/// The standard streams a command line starts with, before its own redirections, and the
/// descriptor it tells why it failed on (see tellReason; -1 for none).
struct Streams {
    int input = 0;
    int output = 1;
    int error = 2;
    int reason = -1;
};

/// Runs one command line (COPY or SORT, with < and > redirection); returns the exit status,
/// 0 on success. Text it does not understand gets "Bad command or file name" and changes
/// nothing; so does an input redirection from a missing file, with "File not found - NAME".
/// A failure is told on `streams.reason` as well, once.
int interpret(std::string_view text, Streams streams, const SortOptions& sortDefaults);

/// The command line in the interpreter's arguments: the words after "/C" (any case), joined by
/// blanks. Empty when the first argument is not "/C".
std::optional<std::string> commandText(int argc, const char* const* argv);

}  // namespace kelvora
