#pragma once

#include <string>
#include <variant>

#include "files/list_entry.h"
#include "lists/csv_reader.h"
#include "lists/refusal.h"

namespace kelvora {

/// Appends the CSV line of a record to `out`: the text of its first, second and sort text
/// (appendFieldText), each a CSV field, joined by `delimiter`, and a line feed.
void appendRecordLine(std::string& out, const ListEntry& entry, char delimiter);

/// The header line: "first,second,sort" with `delimiter` between the names, and a line feed.
std::string headerLine(char delimiter);

/// The record a row of CSV gives: its three fields in record order, each converted and padded
/// to its width (fieldFromText). Otherwise why not, naming the row's line and, where one is to
/// blame, its field: other than three fields, or a field that does not convert or fit.
std::variant<ListEntry, Refusal> recordFromRow(const CsvRow& row);

}  // namespace kelvora
