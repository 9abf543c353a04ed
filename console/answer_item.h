#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// Reads a typed answer as one text item: blanks, tabs and line feeds before it skipped; a quoted
/// item up to the next quote (or the end), the blanks after the closing quote skipped; an
/// unquoted item up to the first comma, trailing spaces removed. Empty when anything is left
/// after the item: the answer must be asked again.
std::optional<std::string> readAnswerItem(std::string_view answer);

}  // namespace kelvora
