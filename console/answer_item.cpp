/*
 * Takes the single item out of a typed answer, choosing between quoted and unquoted reading by the
 * first character that is not blank.
 */
#include "console/answer_item.h"

namespace kelvora {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::size_t skipBlanks(std::string_view text, std::size_t from) {
    while (from < text.size() && isBlank(text[from]))
        ++from;
    return from;
}

}  // namespace

std::optional<std::string> readAnswerItem(std::string_view answer) {
    const std::size_t start = skipBlanks(answer, 0);
    if (start < answer.size() && answer[start] == '"') {
        const std::size_t close = answer.find('"', start + 1);
        if (close == std::string_view::npos)
            return std::string(answer.substr(start + 1));
        if (skipBlanks(answer, close + 1) != answer.size())
            return std::nullopt;
        return std::string(answer.substr(start + 1, close - start - 1));
    }
    // A quote further inside is ordinary text here, so say "hi" stays whole. A comma refuses the
    // answer even with nothing behind it, as in "name,".
    const std::size_t comma = answer.find(',', start);
    if (comma != std::string_view::npos)
        return std::nullopt;
    std::string_view item = answer.substr(start);
    while (!item.empty() && item.back() == ' ')
        item.remove_suffix(1);
    return std::string(item);
}

}  // namespace kelvora
