// The progress line follows the run's own stages: each is named as the run names it, and counts
// the entries it handles (the sort, run by the interpreter, its time).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/progress_line.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/null_display.h"
#include "testing/run_support.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

struct StageShown {
    std::string name;
    /// The entries it is to handle, as the line gives them; 0 for the sort, which shows its time.
    long long total;
    std::string unit;
};

TEST(ProgressEvents, EachStageIsNamedAndCountsItsEntries) {
    ScratchDirectory dir;
    writeFile("dir.lst", joined(mixedCaseRecords(300)));
    char shownName[] = "/tmp/kv-progress-XXXXXX";
    const int shown = ::mkstemp(shownName);
    ASSERT_GE(shown, 0);
    // Every look at the clock finds a second gone: each chance to show the line takes it.
    std::chrono::steady_clock::time_point now{};
    const auto secondLater = [&] { return now += std::chrono::seconds(1); };
    {
        ScriptedKeyboard script;
        NullDisplay inner;
        ProgressLine line(inner, shown, secondLater);
        Program program(line, script, runEnvironment());
        program.watchStages(line);
        script.type("\ry\r");
        program.run();
        line.finish(program.console().screen());
    }
    const std::string text = readFile(shownName);
    ::close(shown);
    ::unlink(shownName);

    // The 300 records make 301 export lines (the past-end entry's too), all read by the filter;
    // the listing of 300 records has 276 lines.
    const std::vector<StageShown> stages = {
        {"export", 301, "entries"},  {"filter", 301, "entries"},  {"sort", 0, ""},
        {"reorder", 300, "entries"}, {"rebuild", 300, "entries"}, {"listing", 276, "lines"}};
    const std::regex counted("kelvora: ([a-z]+): ([0-9]+) of ([0-9]+) ([a-z]+)\x1b\\[K");
    const std::regex timed("kelvora: ([a-z]+): ([0-9]+) s\x1b\\[K");
    std::vector<std::string> order;
    std::map<std::string, long long> most;
    std::size_t start = 0;
    while ((start = text.find('\r', start)) != std::string::npos) {
        const std::size_t end = text.find('\r', start + 1);
        const std::string line =
            text.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        start = start + 1;
        if (line == "\x1b[K")
            continue;
        std::smatch match;
        std::string name;
        if (std::regex_match(line, match, counted)) {
            name = match[1];
            const auto stage = std::find_if(stages.begin(), stages.end(),
                                            [&](const StageShown& s) { return s.name == name; });
            ASSERT_NE(stage, stages.end()) << line;
            EXPECT_EQ(std::stoll(match[3]), stage->total) << line;
            EXPECT_EQ(match[4], stage->unit) << line;
            EXPECT_LE(std::stoll(match[2]), stage->total) << line;
            most[name] = std::max(most[name], std::stoll(match[2]));
        } else {
            if (!std::regex_match(line, match, timed)) {
                ADD_FAILURE() << "not a progress line: " << ::testing::PrintToString(line);
                continue;
            }
            name = match[1];
            EXPECT_EQ(name, "sort");
        }
        if (order.empty() || order.back() != name)
            order.push_back(name);
    }
    std::vector<std::string> names;
    for (const StageShown& stage : stages)
        names.push_back(stage.name);
    EXPECT_EQ(order, names) << text;
    for (const StageShown& stage : stages) {
        if (stage.total > 0) {
            EXPECT_GT(most[stage.name], 1) << stage.name;
        }
    }
}

}  // namespace

}  // namespace kelvora
