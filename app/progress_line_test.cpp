#include "app/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "console/screen.h"
#include "testing/null_display.h"

namespace kelvora {

namespace {

using std::chrono::milliseconds;

TEST(ProgressLine, ShowsStageAndCountAtMostTenTimesASecondAndClearsAtTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    std::chrono::steady_clock::time_point now{};
    NullDisplay inner;
    ProgressLine line(inner, ends[1], [&] { return now; });
    const Screen screen;

    const struct {
        milliseconds at;
        std::optional<Stage> begins;
        long long total;
        int entries;
        std::string written;
        /// The display is given its chance after the entries; otherwise only the stage's own
        /// events show the line.
        bool drawn = true;
    } steps[] = {
        // Within the first tenth of a second nothing shows; then the first chance after each
        // tenth shows the line as it stands.
        {milliseconds(50), Stage::Export, 4, 1, ""},
        {milliseconds(120), {}, 0, 2, "\rkelvora: export: 3 of 4 entries\x1b[K"},
        {milliseconds(150), {}, 0, 1, ""},
        // A new stage counts from its own start.
        {milliseconds(200), Stage::Reorder, 2, 2, ""},
        {milliseconds(221), {}, 0, 0, "\rkelvora: reorder: 2 of 2 entries\x1b[K"},
        // Past the total there is no total to show.
        {milliseconds(400), {}, 0, 1, "\rkelvora: reorder: 3 entries\x1b[K"},
        // The sort counts nothing of its own: its time shows.
        {milliseconds(500), Stage::Sort, 3, 0, "\rkelvora: sort: 0 s\x1b[K"},
        {milliseconds(2700), {}, 0, 0, "\rkelvora: sort: 2 s\x1b[K"},
        {milliseconds(2900), Stage::Listing, -1, 5, "\rkelvora: listing: 5 lines\x1b[K"},
        // A stage that draws nothing shows its count every 64 entries.
        {milliseconds(3000), Stage::Filter, 100, 63, "", false},
        {milliseconds(3100), {}, 0, 1, "\rkelvora: filter: 64 of 100 entries\x1b[K", false},
    };
    for (const auto& step : steps) {
        now = std::chrono::steady_clock::time_point(step.at);
        if (step.begins)
            line.stageBegins(*step.begins, step.total);
        for (int i = 0; i < step.entries; ++i)
            line.entryDone();
        if (step.drawn)
            line.changed(screen);
        char bytes[256];
        const ssize_t count = ::read(ends[0], bytes, sizeof bytes);
        EXPECT_EQ(std::string(bytes, count > 0 ? static_cast<std::size_t>(count) : 0), step.written)
            << "at " << step.at.count() << " ms";
    }
    EXPECT_EQ(inner.changes, static_cast<int>(std::size(steps)) - 2);
    // Its end shows where the stage got to.
    now += milliseconds(100);
    line.stageEnds();
    char ended[64];
    const ssize_t endedCount = ::read(ends[0], ended, sizeof ended);
    EXPECT_EQ(std::string(ended, endedCount > 0 ? static_cast<std::size_t>(endedCount) : 0),
              "\rkelvora: filter: 64 of 100 entries\x1b[K");
    line.flush(screen);
    EXPECT_EQ(inner.flushes, 1);
    line.finish(screen);
    EXPECT_EQ(inner.finishes, 1);
    char bytes[16];
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(::read(ends[0], bytes, sizeof bytes))),
              "\r\x1b[K");
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace

}  // namespace kelvora
