#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelvora {

namespace {

// Which folders a folder's code may include from, its own aside. testing/, tests/ and bench/ may
// include anything; no production folder may include them.
const std::map<std::string, std::set<std::string>> allowedUses = {
    {"core", {}},
    {"console", {"core"}},
    {"terminal", {"console", "core"}},
    {"files", {"core"}},
    {"sort", {"core"}},
    {"interpreter", {"sort", "files", "core"}},
    {"shell", {"console", "files", "core"}},
    {"stages", {"shell", "files", "console", "core"}},
    {"listing", {"shell", "files", "console", "core"}},
    {"app", {"stages", "listing", "shell", "terminal", "interpreter", "sort", "files", "console", "core"}},
};

bool isTestSource(const std::string& file) {
    return file.ends_with("_test.cpp") || file.ends_with("_fuzz.cpp");
}

/// True when `file` (a path relative to the source root, "files/channel.cpp") may include the
/// project header `header` ("core/failure.h"). A folder's unit tests and fuzz targets may also
/// use testing/.
bool mayInclude(const std::string& file, const std::string& header) {
    const std::string from = file.substr(0, file.find('/'));
    const std::string to = header.substr(0, header.find('/'));
    const auto rule = allowedUses.find(from);
    if (rule == allowedUses.end() || from == to)
        return true;
    if (to == "testing" && isTestSource(file))
        return true;
    return rule->second.contains(to);
}

/// The project headers `path` includes: every `#include "..."`.
std::vector<std::string> projectIncludes(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> headers;
    for (std::string line; std::getline(in, line);) {
        const std::string mark = "#include \"";
        if (!line.starts_with(mark))
            continue;
        const std::size_t end = line.find('"', mark.size());
        if (end != std::string::npos)
            headers.push_back(line.substr(mark.size(), end - mark.size()));
    }
    return headers;
}

TEST(Layering, RuleTellsTheDirections) {
    const struct {
        std::string file;
        std::string header;
        bool allowed;
    } cases[] = {
        {"files/channel.cpp", "core/failure.h", true},
        {"files/channel.cpp", "console/screen.h", false},
        {"files/channel_test.cpp", "testing/test_support.h", true},
        {"files/channel.cpp", "testing/test_support.h", false},
        {"console/screen.cpp", "terminal/terminal.h", false},
        {"terminal/terminal_display.cpp", "console/screen.h", true},
        {"core/outcome.h", "files/file_name.h", false},
        {"interpreter/copy_command.cpp", "files/file_name.h", true},
        {"interpreter/copy_command.cpp", "shell/command_shell.h", false},
        {"shell/command_shell.cpp", "stages/sort_stage.h", false},
        {"stages/sort_stage.cpp", "shell/command_shell.h", true},
        {"listing/listing_stage.cpp", "stages/backup_name.h", false},
        {"app/program.cpp", "listing/listing_stage.h", true},
        {"app/program.cpp", "testing/run_support.h", false},
        {"tests/listing_test.cpp", "app/program.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mayInclude(c.file, c.header), c.allowed) << c.file << " -> " << c.header;
}

TEST(Layering, EveryIncludeInTheTreeGoesAnAllowedWay) {
    const std::filesystem::path root = KELVORA_SOURCE_DIR;
    int scanned = 0;
    for (const auto& [folder, uses] : allowedUses) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".h" && extension != ".cpp")
                continue;
            ++scanned;
            const std::string file = folder + "/" + entry.path().filename().string();
            for (const std::string& header : projectIncludes(entry.path()))
                EXPECT_TRUE(mayInclude(file, header)) << file << " includes " << header;
        }
    }
    EXPECT_GT(scanned, 0) << "no source found under " << root;
}

}  // namespace

}  // namespace kelvora
