#include "app/stage_times.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "core/file_handle.h"
#include "core/system_io.h"

namespace kelvora {

StageTimes::StageTimes(const char* path)
    : path_(path == nullptr ? "" : path), since_(std::chrono::steady_clock::now()) {}

void StageTimes::start() {
    since_ = std::chrono::steady_clock::now();
}

void StageTimes::mark(std::string_view stage) {
    if (path_.empty())
        return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - since_).count();
    since_ = now;
    char number[32];
    std::snprintf(number, sizeof number, " %.6f\n", seconds);
    const FileHandle file(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (file.valid())
        static_cast<void>(writeAll(file.get(), std::string(stage) + number));
}

}  // namespace kelvora
