#pragma once

#include <string>
#include <string_view>

namespace kelvora {

/// Appends `text` to `line` as one CSV field, as spreadsheets and Python's csv module write it:
/// in double quotes, its own quotes doubled, when it holds `delimiter`, a double quote, a
/// carriage return or a line feed; as it stands otherwise.
void appendCsvField(std::string& line, std::string_view text, char delimiter);

}  // namespace kelvora
