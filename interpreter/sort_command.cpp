#include "interpreter/sort_command.h"

#include <optional>
#include <string_view>

#include "interpreter/file_descriptor.h"
#include "sort/sort_failure.h"

namespace kelvora {

int sortCommand(const std::vector<std::string>& arguments, int input, int output, int error,
                SortOptions options) {
    for (const std::string& argument : arguments) {
        const bool memory = argument.size() > 3 && argument[0] == '/' &&
                            (argument[1] == 'M' || argument[1] == 'm') && argument[2] == ':';
        const std::optional<std::size_t> budget =
            memory ? parseMemoryBudget(std::string_view(argument).substr(3)) : std::nullopt;
        if (!budget) {
            say(error, "Invalid parameter - " + argument);
            return 1;
        }
        options.memoryBudget = *budget;
    }
    try {
        sortLines(input, output, options);
    } catch (const SortFailure& failure) {
        say(error, std::string("SORT: ") + failure.what());
        return 1;
    }
    return 0;
}

}  // namespace kelvora
