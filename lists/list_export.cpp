/*
 * Turns the records of an open list file into CSV lines, gathered in one string that is written
 * out each time it reaches a block's size. The header passes through the same string, so it comes
 * out ahead of the records.
 */
#include "lists/list_export.h"

#include "files/file_block.h"
#include "lists/list_reader.h"
#include "lists/record_text.h"
#include "lists/standard_output.h"

namespace kelvora {

namespace {

void writeOut(int output, std::string& pending) {
    writeStandardOutput(output, pending);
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
    // Writes what the last full block left over.
    writeOut(output, pending);
    return partial;
}

}  // namespace kelvora
