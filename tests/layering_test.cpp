#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelvora {

namespace {

using Layers = std::map<std::string, std::set<std::string>>;

/// The layering rule as the build reads it: each folder and the folders it may include from,
/// its own aside. Lines are `folder: use use ...`; `#` starts a comment line.
Layers readLayers(const std::filesystem::path& path) {
    std::ifstream in(path);
    Layers layers;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            ADD_FAILURE() << path << ": no colon in " << line;
            continue;
        }
        std::set<std::string>& uses = layers[line.substr(0, colon)];
        std::istringstream words(line.substr(colon + 1));
        for (std::string use; words >> use;)
            uses.insert(use);
    }
    return layers;
}

const Layers& layers() {
    static const Layers table = readLayers(KELVORA_LAYERS_FILE);
    return table;
}

bool isTestSource(const std::string& file) {
    return file.ends_with("_test.cpp") || file.ends_with("_fuzz.cpp");
}

std::string folderOf(const std::string& path) {
    return path.substr(0, path.find('/'));
}

/// True when `file` (a path relative to the source root, "files/channel.cpp") may include the
/// project header `header` ("core/failure.h"). A folder's unit tests and fuzz targets may also
/// use testing/; folders the table does not name (testing/, tests/, bench/) may use anything.
bool mayInclude(const std::string& file, const std::string& header) {
    const std::string from = folderOf(file);
    const std::string to = folderOf(header);
    const auto rule = layers().find(from);
    if (rule == layers().end() || from == to)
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

/// The sources and headers directly in the folder `folder` of the source tree, as paths
/// relative to the source root.
std::vector<std::string> sourcesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(KELVORA_SOURCE_DIR) / folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".h" || extension == ".cpp")
            files.push_back(folder + "/" + entry.path().filename().string());
    }
    return files;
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
        {"core/outcome.h", "names/file_name.h", false},
        {"interpreter/copy_command.cpp", "names/file_name.h", true},
        {"interpreter/copy_command.cpp", "shell/command_shell.h", false},
        {"sort/sort_filter.cpp", "interpreter/command_line.h", false},
        {"shell/command_shell.cpp", "stages/sort_stage.h", false},
        {"stages/sort_stage.cpp", "shell/command_shell.h", true},
        {"listing/listing_stage.cpp", "stages/backup_name.h", false},
        {"app/program.cpp", "listing/listing_stage.h", true},
        {"app/program.cpp", "interpreter/command_line.h", false},
        {"app/program.cpp", "testing/run_support.h", false},
        {"tests/listing_test.cpp", "app/program.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mayInclude(c.file, c.header), c.allowed) << c.file << " -> " << c.header;
}

TEST(Layering, EveryIncludeInTheTreeGoesAnAllowedWay) {
    ASSERT_FALSE(layers().empty()) << "no layering rule read from " << KELVORA_LAYERS_FILE;
    for (const auto& [folder, uses] : layers()) {
        const std::vector<std::string> files = sourcesIn(folder);
        EXPECT_FALSE(files.empty()) << "no source found in " << folder;
        for (const std::string& file : files)
            for (const std::string& header :
                 projectIncludes(std::filesystem::path(KELVORA_SOURCE_DIR) / file))
                EXPECT_TRUE(mayInclude(file, header)) << file << " includes " << header;
    }
}

// A direction the table allows that neither the folder's code nor a folder it uses needs lets the
// next include go that way unnoticed, and links a library the folder does not need. A folder that
// stops using one keeps it on its line only while a folder it still uses needs it (the build asks
// every line to list what its folders use).
TEST(Layering, EveryDirectionTheRuleAllowsIsNeeded) {
    for (const auto& [folder, uses] : layers()) {
        std::set<std::string> needed;
        for (const std::string& file : sourcesIn(folder))
            if (!isTestSource(file))
                for (const std::string& header :
                     projectIncludes(std::filesystem::path(KELVORA_SOURCE_DIR) / file))
                    if (const std::string used = folderOf(header); used != folder) {
                        needed.insert(used);
                        if (const auto rule = layers().find(used); rule != layers().end())
                            needed.insert(rule->second.begin(), rule->second.end());
                    }
        for (const std::string& use : uses)
            EXPECT_TRUE(needed.contains(use))
                << folder << "/ may use " << use
                << "/ but neither includes any of it nor uses a folder that may";
    }
}

}  // namespace

}  // namespace kelvora
