/*
 * Reads CSV a block at a time and writes the matching list records. importRecords feeds the blocks
 * to a CsvReader, which gives its rows to a RecordWriter; that converts each row and holds the
 * bytes until a block is full. A refusal comes back as a value and ends the import at once, while
 * a failing read or write is raised.
 */
#include "lists/list_import.h"

#include <memory>

#include "core/os_error.h"
#include "core/system_io.h"
#include "files/file_block.h"
#include "lists/csv_reader.h"
#include "lists/input_place.h"
#include "lists/record_text.h"

namespace kelvora {

namespace {

/// The records of the rows, written to the list a block at a time.
class RecordWriter : public CsvRowSink {
  public:
    RecordWriter(int output, const ImportSettings& settings, const std::string& listName)
        : output_(output), settings_(settings), listName_(listName) {
        pending_.reserve(fileBlockSize);
    }

    std::optional<Refusal> take(const CsvRow& row) override {
        // The header row is neither converted nor counted, so its fields need not make a valid
        // record.
        if (settings_.header && !headerSkipped_) {
            headerSkipped_ = true;
            return std::nullopt;
        }
        // Tested before the row is converted or counted: with a limit of 2 the second row is taken
        // and the third refused.
        if (records_ == settings_.maxRecords)
            return Refusal{inputPlace(row.line) + ": more records than the " +
                           std::to_string(settings_.maxRecords) + " a list file can have"};
        std::variant<ListEntry, Refusal> record = recordFromRow(row);
        if (Refusal* refusal = std::get_if<Refusal>(&record))
            return std::move(*refusal);
        const ListEntry& entry = std::get<ListEntry>(record);
        // The bytes of the entry in memory are the record in the file, so changing the layout of
        // ListEntry changes the file format.
        pending_.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        ++records_;
        if (pending_.size() >= fileBlockSize)
            writePending();
        return std::nullopt;
    }

    // Must follow the last row, or the records still held would be lost.
    long long finish() {
        writePending();
        return records_;
    }

  private:
    void writePending() {
        if (const int error = writeAll(output_, pending_).error())
            raiseOsError(FileOperation::Write, error, listName_);
        pending_.clear();
    }

    int output_;
    // This and the list name are references, so both must outlive the writer.
    const ImportSettings& settings_;
    const std::string& listName_;
    std::string pending_;
    long long records_ = 0;
    bool headerSkipped_ = false;
};

}  // namespace

std::variant<long long, Refusal> importRecords(int input, int output,
                                               const ImportSettings& settings,
                                               const std::string& listName) {
    CsvReader reader(settings.delimiter);
    RecordWriter writer(output, settings, listName);
    const std::unique_ptr<char[]> buffer(new char[fileBlockSize]);
    for (;;) {
        const SystemResult<std::size_t> got = readRetrying(input, buffer.get(), fileBlockSize);
        if (!got.ok())
            raiseOsError(FileOperation::Read, got.error(), "standard input");
        // Zero bytes mean the end of the input. The reader finishes before the writer, as it is
        // still given the writer and may refuse.
        std::optional<Refusal> refusal =
            got.value() == 0 ? reader.finish(writer)
                             : reader.feed(std::string_view(buffer.get(), got.value()), writer);
        if (refusal)
            return std::move(*refusal);
        if (got.value() == 0)
            return writer.finish();
    }
}

}  // namespace kelvora
