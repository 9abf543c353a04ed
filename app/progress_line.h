#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "console/display.h"

namespace kelvora {

/// A display that also keeps one line on a terminal up to date with how far the run is, for a
/// person watching a run whose screen goes elsewhere: the stage (what row 12 says) and the
/// entries the stage has echoed so far, of the records the list held when the stage began. The
/// line is written at most ten times a second, the first time a tenth of a second after the start,
/// and cleared at finish.
class ProgressLine : public Display {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    /// The number of records in the list, read when a stage begins; negative when unknown.
    using ListRecords = std::function<long long()>;

    /// Shows the screen on `inner` and the line on `fd`.
    ProgressLine(Display& inner, int fd, ListRecords listRecords,
                 Clock clock = &std::chrono::steady_clock::now);

    void changed(const Screen& screen) override;
    void flush(const Screen& screen) override;
    void finish(const Screen& screen) override;

    /// The shortest time between two rewrites of the line.
    static constexpr std::chrono::milliseconds interval{100};

  private:
    void update(const Screen& screen);

    Display& inner_;
    int fd_;
    ListRecords listRecords_;
    Clock clock_;
    std::chrono::steady_clock::time_point lastShown_;
    bool shown_ = false;
    std::string stage_;
    std::uint64_t stageStart_ = 0;
    long long total_ = -1;
};

/// The text of the progress line: "STAGE: DONE of TOTAL records", without the total when it is
/// unknown or already passed.
std::string progressText(const std::string& stage, std::uint64_t done, long long total);

}  // namespace kelvora
