#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kelvora {

/// How long each stage of a run took, for benchmarks: when given a file name, each mark appends
/// one line "STAGE SECONDS" to that file, the seconds since the previous mark (or since start()).
/// Without one it does nothing. A file that cannot be written is passed over quietly: the run
/// itself never depends on it.
class StageTimes {
  public:
    /// `path` may be null: nothing is timed.
    explicit StageTimes(const char* path);

    /// The clock starts (again) from now.
    void start();
    /// Appends the line for `stage`, which ends now; the next stage starts now.
    void mark(std::string_view stage);

  private:
    std::string path_;
    std::chrono::steady_clock::time_point since_;
};

}  // namespace kelvora
