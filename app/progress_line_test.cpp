#include "app/progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/screen.h"
#include "testing/null_display.h"

namespace kelvora {

namespace {

using std::chrono::milliseconds;

/// The stage's message on row 12, the way the stages print it, over whatever stood there; the
/// display told of each change, as the console does.
void showStage(Screen& screen, Display& display, const std::string& message) {
    screen.resetWindow();
    screen.locate(12, 1);
    screen.writeText(std::string(79, ' '));
    display.changed(screen);
    screen.locate(12, 27);
    screen.writeText(message);
    display.changed(screen);
    screen.setWindow(14, 23);
    screen.locate(14, 1);
    display.changed(screen);
}

void echoEntries(Screen& screen, Display& display, int count) {
    for (int i = 0; i < count; ++i) {
        screen.writeText("C:\\PLACE\\1      entry");
        display.changed(screen);
        screen.writeLineEnd();
        display.changed(screen);
    }
}

TEST(ProgressLine, ShowsStageAndCountAtMostTenTimesASecondAndClearsAtTheEnd) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    std::chrono::steady_clock::time_point now{};
    NullDisplay inner;
    ProgressLine line(
        inner, ends[1], [] { return 2LL; }, [&] { return now; });
    Screen screen;

    const struct {
        milliseconds at;
        std::string stage;  ///< empty: the same stage goes on
        int entries;
        std::string written;
    } steps[] = {
        // Within the first tenth of a second nothing shows; then the first change after each
        // tenth shows the line as it stands.
        {milliseconds(50), "Backing up the dir.lst file", 1, ""},
        {milliseconds(120), "", 2, "\rkelvora: Backing up the dir.lst file: 1 of 2 records\x1b[K"},
        {milliseconds(150), "", 1, ""},
        // A new stage counts from its own start.
        {milliseconds(200), "  Sorting dir.lst file", 2, ""},
        {milliseconds(221), "", 1, "\rkelvora: Sorting dir.lst file: 2 of 2 records\x1b[K"},
        // Past the total there is no total to show.
        {milliseconds(400), "", 2, "\rkelvora: Sorting dir.lst file: 3 records\x1b[K"},
    };
    for (const auto& step : steps) {
        now = std::chrono::steady_clock::time_point(step.at);
        if (!step.stage.empty())
            showStage(screen, line, step.stage);
        echoEntries(screen, line, step.entries);
        char bytes[256];
        const ssize_t count = ::read(ends[0], bytes, sizeof bytes);
        EXPECT_EQ(std::string(bytes, count > 0 ? static_cast<std::size_t>(count) : 0), step.written)
            << "at " << step.at.count() << " ms";
    }
    EXPECT_EQ(inner.changes, 2 * 9 + 3 * 2);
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
