// Fuzz target: any text either parses into words and redirections that hold no blank, mark or
// pipe and parse back to the same, or is refused; it never crashes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interpreter/command_line.h"

using namespace kelvora;

namespace {

bool clean(const std::string& word) {
    return !word.empty() && word.find_first_of(" \t<>|") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<CommandLine> line = parseCommandLine(text);
    isNullDevice(text);
    if (!line)
        return 0;
    std::string again;
    for (const std::string& word : line->words) {
        if (!clean(word))
            std::abort();
        again += word + " ";
    }
    for (const auto& [mark, name] : {std::pair{"<", line->input}, std::pair{">", line->output}}) {
        if (!name)
            continue;
        if (!clean(*name))
            std::abort();
        again += std::string(mark) + *name + " ";
    }
    if (parseCommandLine(again) != line)
        std::abort();
    return 0;
}
