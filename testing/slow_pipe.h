#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kelvora {

/// A pipe whose reading end is non-blocking and whose writer hands over `pieces` one at a time,
/// `pause` apart, then closes: a reader that takes "nothing yet" for the end stops early.
class SlowPipe {
  public:
    SlowPipe(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        readEnd_ = ends[0];
        ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
        writer_ = std::thread([writeEnd = ends[1], pieces = std::move(pieces), pause] {
            for (const std::string& piece : pieces) {
                std::this_thread::sleep_for(pause);
                if (::write(writeEnd, piece.data(), piece.size()) < 0)
                    break;
            }
            ::close(writeEnd);
        });
    }
    ~SlowPipe() {
        if (writer_.joinable())
            writer_.join();
        if (readEnd_ >= 0)
            ::close(readEnd_);
    }
    SlowPipe(const SlowPipe&) = delete;
    SlowPipe& operator=(const SlowPipe&) = delete;

    /// The non-blocking reading end.
    int fd() const { return readEnd_; }

  private:
    int readEnd_ = -1;
    std::thread writer_;
};

}  // namespace kelvora
