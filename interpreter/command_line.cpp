/*
 * Takes a command line apart in one pass from left to right and recognises the null device by
 * name. `pending` points at the redirection still waiting for its file name, so the next word goes
 * there instead of into the words.
 */
#include "interpreter/command_line.h"

#include "core/ascii_case.h"

namespace kelvora {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isMark(char c) {
    return c == '<' || c == '>';
}

}  // namespace

std::optional<CommandLine> parseCommandLine(std::string_view text) {
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    CommandLine line;
    std::optional<std::string>* pending = nullptr;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (c == '|')
            return std::nullopt;
        if (isMark(c)) {
            // Two marks with no name between them, which also refuses ">>".
            if (pending)
                return std::nullopt;
            pending = c == '<' ? &line.input : &line.output;
            // This side already has a name, as at the second mark of "sort < a < b".
            if (pending->has_value())
                return std::nullopt;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isBlank(text[end]) && !isMark(text[end]) && text[end] != '|')
            ++end;
        std::string word(text.substr(i, end - i));
        if (pending) {
            *pending = std::move(word);
            pending = nullptr;
        } else {
            line.words.push_back(std::move(word));
        }
        i = end;
    }
    if (pending)
        return std::nullopt;
    // "> x" is refused, but blank text gives a CommandLine with no words.
    if (line.words.empty() && (line.input || line.output))
        return std::nullopt;
    return line;
}

bool isNullDevice(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Searched after the directory is gone, so a dot in "a.b/NUL" does not cut the name short.
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return equalIgnoringAsciiCase(name, "NUL");
}

}  // namespace kelvora
