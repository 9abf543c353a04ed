#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/stage_events.h"

namespace kelvora {

/// How long each stage of a run took, for benchmarks: when given a file name, each stage that
/// ends appends one line "STAGE SECONDS" to that file, the seconds since it began. Without one it
/// does nothing. A file that cannot be written is passed over quietly: the run itself never
/// depends on it.
class StageTimes : public StageEvents {
  public:
    /// `path` may be null: nothing is timed.
    explicit StageTimes(const char* path);

    void stageBegins(Stage stage, long long total) override;
    void stageEnds() override;

  private:
    std::string path_;
    std::optional<Stage> stage_;
    std::chrono::steady_clock::time_point since_;
};

}  // namespace kelvora
