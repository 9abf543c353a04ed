// Fuzz target for the CSV a list is made of and the lines export writes. The first byte chooses
// the delimiter and the second the size of the pieces the reader is given; the rest is the input.
// The rows must not depend on where the pieces end; every record a row gives must come back
// whole from its own CSV line; and the rest, read as the bytes of a list, must come back byte for
// byte from its lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files/list_entry.h"
#include "lists/csv_reader.h"
#include "lists/record_text.h"

using namespace kelvora;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

/// Every row the reader hands over, and the refusal that ended the reading, if any.
struct Reading : CsvRowSink {
    std::vector<CsvRow> rows;
    std::string refusal;

    std::optional<Refusal> take(const CsvRow& row) override {
        rows.push_back(row);
        return std::nullopt;
    }
};

Reading readInPieces(std::string_view input, char delimiter, std::size_t piece) {
    CsvReader reader(delimiter);
    Reading reading;
    for (std::size_t at = 0; at < input.size() && reading.refusal.empty(); at += piece) {
        if (std::optional<Refusal> refused = reader.feed(input.substr(at, piece), reading))
            reading.refusal = refused->reason;
    }
    if (reading.refusal.empty()) {
        if (std::optional<Refusal> refused = reader.finish(reading))
            reading.refusal = refused->reason;
    }
    return reading;
}

bool sameEntry(const ListEntry& a, const ListEntry& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The entry its own CSV line gives back; aborts unless there is exactly one, unchanged.
void requireLineGivesBack(const ListEntry& entry, char delimiter) {
    std::string line;
    appendRecordLine(line, entry, delimiter);
    const Reading back = readInPieces(line, delimiter, line.size());
    require(back.refusal.empty() && back.rows.size() == 1);
    const std::variant<ListEntry, Refusal> record = recordFromRow(back.rows[0]);
    require(std::holds_alternative<ListEntry>(record));
    require(sameEntry(std::get<ListEntry>(record), entry));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    static constexpr char delimiters[] = {',', '\t', ';'};
    const char delimiter = delimiters[data[0] % 3];
    const std::size_t piece = 1 + data[1] % 16;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

    const Reading whole = readInPieces(input, delimiter, input.size() + 1);
    const Reading pieces = readInPieces(input, delimiter, piece);
    require(whole.refusal == pieces.refusal && whole.rows.size() == pieces.rows.size());
    for (std::size_t i = 0; i < whole.rows.size(); ++i)
        require(whole.rows[i].fields == pieces.rows[i].fields &&
                whole.rows[i].line == pieces.rows[i].line);

    for (const CsvRow& row : whole.rows) {
        const std::variant<ListEntry, Refusal> record = recordFromRow(row);
        if (const ListEntry* entry = std::get_if<ListEntry>(&record))
            requireLineGivesBack(*entry, delimiter);
    }

    for (std::size_t at = 0; at < input.size(); at += sizeof(ListEntry)) {
        ListEntry entry;
        const std::size_t count = std::min(sizeof entry, input.size() - at);
        std::memset(&entry, ' ', sizeof entry);
        std::memcpy(&entry, input.data() + at, count);
        requireLineGivesBack(entry, delimiter);
    }
    return 0;
}
