/*
 * Remembers the stage and its starting moment at stageBegins, then appends one line for it at
 * stageEnds.
 */
#include "app/stage_times.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/file_handle.h"
#include "core/system_io.h"

namespace kelvora {

StageTimes::StageTimes(const char* path) : path_(path == nullptr ? "" : path) {}

void StageTimes::stageBegins(Stage stage, long long /*total*/) {
    stage_ = stage;
    // A steady clock, so that a change of the system time cannot distort the duration.
    since_ = std::chrono::steady_clock::now();
}

void StageTimes::stageEnds() {
    if (path_.empty() || !stage_)
        return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - since_).count();
    char number[32];
    std::snprintf(number, sizeof number, " %.6f\n", seconds);
    const FileHandle file(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (file.valid())
        static_cast<void>(writeAll(file.get(), std::string(stageName(*stage_)) + number));
    // Without a new stageBegins, another stageEnds writes nothing.
    stage_.reset();
}

}  // namespace kelvora
