#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "interpreter/file_descriptor.h"
#include "interpreter/line_source.h"

namespace kelvora {

/// Creates a temporary file in `directory` that has no name: it vanishes with its descriptor,
/// whatever ends the process. Raises a CommandError when it cannot be made.
FileDescriptor createSpillFile(const std::string& directory);

/// Reads back the lines written to a spill file, each ended by a line feed.
class SpillReader : public LineSource {
  public:
    SpillReader(FileDescriptor file, std::size_t bufferSize);
    bool next(Line& line) override;

  private:
    FileDescriptor file_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    long long offset_ = 0;
    bool exhausted_ = false;
};

}  // namespace kelvora
