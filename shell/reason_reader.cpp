#include "shell/reason_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kelvora {

ReasonReader::ReasonReader(int readEnd) : readEnd_(readEnd) {
    // A pipe whose reads could wait is not read at all.
    ended_ = ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK) != 0;
}

void ReasonReader::take() {
    char block[longestReasonLine];
    while (!ended_) {
        const ssize_t count = ::read(readEnd_, block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // EAGAIN: nothing more for now; anything else: nothing more ever.
            ended_ = errno != EAGAIN;
            return;
        }
        if (count == 0) {
            ended_ = true;
            return;
        }
        const std::size_t room = longestReasonLine - std::min(received_.size(), longestReasonLine);
        received_.append(block, std::min(room, static_cast<std::size_t>(count)));
    }
}

}  // namespace kelvora
