/*
 * Appends one CSV field, quoted only when its text needs it: with a comma as delimiter, a"b
 * becomes "a""b" and empty text adds nothing.
 */
#include "lists/csv_field.h"

namespace kelvora {

void appendCsvField(std::string& line, std::string_view text, char delimiter) {
    // Has no terminating zero, so its size is passed along.
    const char special[] = {delimiter, '"', '\r', '\n'};
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace kelvora
