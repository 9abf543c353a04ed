#pragma once

#include <string>
#include <variant>

#include "files/record_channel.h"
#include "lists/refusal.h"

namespace kelvora {

/// How an import reads its CSV.
struct ImportSettings {
    char delimiter = ',';
    /// The first line is a header, and is skipped.
    bool header = false;
    /// The most records the list may hold.
    long long maxRecords = RecordChannel::maxRecordNumber;
};

/// Reads CSV from `input` to its end and writes the record each of its lines gives to `output`.
/// The number of records, or the first refusal (see CsvReader and recordFromRow; a record past
/// `maxRecords` too), after which what was written must be dropped. A failing read raises its
/// code naming standard input, a failing write naming `listName`.
std::variant<long long, Refusal> importRecords(int input, int output,
                                               const ImportSettings& settings,
                                               const std::string& listName);

}  // namespace kelvora
