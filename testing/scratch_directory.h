#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace kelvora {

/// A fresh directory that is the current directory while the object lives, removed afterwards.
/// Its path is short enough to pass the file-name check as an absolute name.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        char pattern[] = "/tmp/kvXXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            throw std::runtime_error("cannot make a scratch directory");
        path_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace kelvora
