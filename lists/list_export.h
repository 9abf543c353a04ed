#pragma once

#include <cstddef>
#include <string>

namespace kelvora {

/// How an export writes its CSV.
struct ExportSettings {
    char delimiter = ',';
    /// The header line comes first.
    bool header = false;
};

/// Writes the records of the open list file `list` to `output` as CSV lines (appendRecordLine),
/// after the header line when `settings` ask for it. A partial record at the end is written as
/// the main program reads it, its missing bytes as zero bytes; returns how many bytes of it the
/// file holds (0 when the file ends with a whole record). A failing read raises its code naming
/// `listName`, a failing write naming standard output.
std::size_t exportRecords(int list, int output, const ExportSettings& settings,
                          const std::string& listName);

}  // namespace kelvora
