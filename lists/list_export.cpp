#include "lists/list_export.h"

#include "core/os_error.h"
#include "core/system_io.h"
#include "files/file_block.h"
#include "lists/list_reader.h"
#include "lists/record_text.h"

namespace kelvora {

namespace {

void writeOut(int output, std::string& pending) {
    if (const int error = writeAll(output, pending).error())
        raiseOsError(FileOperation::Write, error, "standard output");
    pending.clear();
}

}  // namespace

std::size_t exportRecords(int list, int output, const ExportSettings& settings,
                          const std::string& listName) {
    ListReader reader(list, listName);
    std::string pending;
    pending.reserve(fileBlockSize + 1024);
    if (settings.header)
        pending += headerLine(settings.delimiter);
    ListEntry entry;
    std::size_t partial = 0;
    while (reader.next(entry)) {
        appendRecordLine(pending, entry, settings.delimiter);
        if (reader.heldBytes() < sizeof entry)
            partial = reader.heldBytes();
        if (pending.size() >= fileBlockSize)
            writeOut(output, pending);
    }
    writeOut(output, pending);
    return partial;
}

}  // namespace kelvora
