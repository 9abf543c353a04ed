#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/display.h"
#include "core/stage_events.h"

namespace kelvora {

/// A display that also keeps one line on a terminal up to date with how far the run is, for a
/// person watching a run whose screen goes elsewhere: the stage as the run's events name it, and
/// the entries it has handled of the total it began with (the sort, which the interpreter runs,
/// the time it has taken). The line is written when the display is given a chance to draw or the
/// stage moves on, at most ten times a second, the first time a tenth of a second after the
/// start, and cleared at finish.
class ProgressLine : public Display, public StageEvents {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// Shows the screen on `inner` and the line on `fd`.
    ProgressLine(Display& inner, int fd, Clock clock = &std::chrono::steady_clock::now);

    void changed(const Screen& screen) override;
    void flush(const Screen& screen) override;
    void finish(const Screen& screen) override;

    void stageBegins(Stage stage, long long total) override;
    /// Counts the entry; every entriesPerLook entries the line gets a chance to be rewritten, so
    /// that a stage that draws nothing (the filter) shows how far it is too.
    void entryDone() override {
        if (++done_ % entriesPerLook == 0)
            update();
    }
    void stageEnds() override { update(); }

    /// How many entries a stage handles between two looks at the clock.
    static constexpr std::uint64_t entriesPerLook = 64;

    /// The shortest time between two rewrites of the line.
    static constexpr std::chrono::milliseconds interval{100};

  private:
    void update();

    Display& inner_;
    int fd_;
    Clock clock_;
    std::chrono::steady_clock::time_point lastShown_;
    bool shown_ = false;
    std::optional<Stage> stage_;
    std::chrono::steady_clock::time_point stageStart_;
    std::uint64_t done_ = 0;
    long long total_ = -1;
};

/// The text of the progress line: "kelvora: STAGE: DONE of TOTAL entries" (lines for the
/// listing), without the total when it is unknown or already passed; for the sort "kelvora:
/// sort: SECONDS s", the whole seconds it has taken.
std::string progressText(Stage stage, std::uint64_t done, long long total,
                         std::chrono::seconds elapsed);

}  // namespace kelvora
