// Fuzz target: the sort's output equals the lines sorted by the collation's definition (folded
// bytes one at a time, a folded prefix first, plain bytes on ties), in memory and when spilled.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter/collation.h"
#include "interpreter/sort_filter.h"
#include "testing/reference_order.h"

using namespace kelvora;

namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

}  // namespace

// The first byte picks the options and the rest is the text to sort, so input of no bytes has
// nothing to test.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Each line feed ends a line, even an empty one; bytes after the last one form a line too.
    // "b\na" is thus expected back as "a\nb\n", with a line feed the input did not have.
    for (std::size_t end; (end = input.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(input.substr(at, end - at));
    if (at < input.size())
        lines.push_back(input.substr(at));
    std::sort(lines.begin(), lines.end(), referenceBefore);
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";

    const int in = memfd_create("in", 0);
    const int out = memfd_create("out", 0);
    if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        std::abort();
    // The write left the offset at the end of the input.
    lseek(in, 0, SEEK_SET);
    SortOptions options;
    // A budget of 1 is raised to the sort's 16 KiB floor, so longer inputs must spill. Byte 3
    // gives that budget with 4 threads, byte 4 gives 1 MiB with one.
    options.memoryBudget = data[0] & 1 ? 1 : std::size_t{1} << 20;
    options.threads = 1 + data[0] % 4;
    sortLines(in, out, options);
    if (readAll(out) != expected)
        std::abort();
    close(in);
    close(out);
    return 0;
}
