/*
 * Turns a list record into a line of CSV and a row of CSV back into a record. Both directions take
 * the fields in the same order, first, second, sort, so a line written here reads back into the
 * same places.
 */
#include "lists/record_text.h"

#include <optional>
#include <span>

#include "lists/csv_field.h"
#include "lists/field_text.h"
#include "lists/input_place.h"

namespace kelvora {

namespace {

constexpr std::size_t fieldCount = 3;

void appendField(std::string& out, std::span<const char> field, char delimiter) {
    std::string text;
    // Conversion comes before the CSV step, so that quoting is decided on the text that is really
    // written.
    appendFieldText(text, field);
    appendCsvField(out, text, delimiter);
}

}  // namespace

void appendRecordLine(std::string& out, const ListEntry& entry, char delimiter) {
    appendField(out, entry.firstText, delimiter);
    out += delimiter;
    appendField(out, entry.secondText, delimiter);
    out += delimiter;
    appendField(out, entry.sortText, delimiter);
    out += '\n';
}

std::string headerLine(char delimiter) {
    return std::string("first") + delimiter + "second" + delimiter + "sort\n";
}

std::variant<ListEntry, Refusal> recordFromRow(const CsvRow& row) {
    // Kept apart from the count check below, which would word an empty line as "0 fields".
    if (row.fields.empty())
        return Refusal{inputPlace(row.line) + ": an empty line, where a record has " +
                       std::to_string(fieldCount) + " fields"};
    if (row.fields.size() != fieldCount)
        return Refusal{inputPlace(row.line) + ": " + std::to_string(row.fields.size()) +
                       (row.fields.size() == 1 ? " field" : " fields") + ", where a record has " +
                       std::to_string(fieldCount)};
    ListEntry entry;
    // The spans point into `entry`, so each conversion writes straight into the record; a refusal
    // part way returns without handing the half-filled record out.
    const std::span<char> fields[fieldCount] = {entry.firstText, entry.secondText, entry.sortText};
    for (std::size_t i = 0; i < fieldCount; ++i) {
        if (std::optional<std::string> fault = fieldFromText(row.fields[i], fields[i]))
            return Refusal{inputPlace(row.line, i + 1) + ": " + *fault};
    }
    return entry;
}

}  // namespace kelvora
