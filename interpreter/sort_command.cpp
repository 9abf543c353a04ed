#include "interpreter/sort_command.h"

#include <optional>
#include <string_view>

#include "interpreter/failure_reason.h"
#include "interpreter/file_descriptor.h"
#include "sort/sort_failure.h"

namespace kelvora {

namespace {

/// What the sort's `failure` tells the program: on the file it reads from `input` or writes to
/// `output`, or on a spill file in `spillFolder`, which the words then name, or on none.
CommandReason reasonOf(const SortFailure& failure, int input, int output,
                       const std::string& spillFolder) {
    const int fd = failure.descriptor();
    if (fd < 0)
        return {failure.error(), CommandFile::None, failure.what()};
    if (fd == input || fd == output)
        return {failure.error(), fd == input ? CommandFile::Read : CommandFile::Written,
                failure.what()};
    return {failure.error(), CommandFile::None, spillFolder + ": " + failure.what()};
}

}  // namespace

int sortCommand(const std::vector<std::string>& arguments, int input, int output, int error,
                SortOptions options, int reason) {
    for (const std::string& argument : arguments) {
        const bool memory = argument.size() > 3 && argument[0] == '/' &&
                            (argument[1] == 'M' || argument[1] == 'm') && argument[2] == ':';
        const std::optional<std::size_t> budget =
            memory ? parseMemoryBudget(std::string_view(argument).substr(3)) : std::nullopt;
        if (!budget) {
            const std::string message = "Invalid parameter - " + argument;
            tellReason(reason, {0, CommandFile::None, message});
            say(error, message);
            return 1;
        }
        options.memoryBudget = *budget;
    }
    try {
        sortLines(input, output, options);
    } catch (const SortFailure& failure) {
        tellReason(reason, reasonOf(failure, input, output, options.temporaryDirectory));
        say(error, std::string("SORT: ") + failure.what());
        return 1;
    }
    return 0;
}

}  // namespace kelvora
