#include "sort/spill_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "sort/sort_failure.h"
#include "sort/worker_threads.h"

namespace kelvora {

namespace {

/// Makes a named file and removes its name at once, with the ending signals held back in
/// between so that no name is left behind.
FileHandle createAndUnlink(const std::string& directory) {
    std::string pattern = directory + "/kelvora-sort-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    const int error = errno;
    if (fd >= 0)
        ::unlink(path.data());
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0)
        raiseSortFailure("cannot create a temporary file in " + directory, error);
    return FileHandle(fd);
}

}  // namespace

FileHandle createSpillFile(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return FileHandle(fd);
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        return createAndUnlink(directory);
    raiseSortFailure("cannot create a temporary file in " + directory, errno);
}

SpillStripes::SpillStripes(const std::string& directory, unsigned count) : ends_(count) {
    for (unsigned i = 0; i < count; ++i)
        files_.push_back(createSpillFile(directory));
}

SpillStripes::~SpillStripes() {
    std::atomic<std::size_t> next{0};
    runOnThreads(static_cast<unsigned>(files_.size()), [&](unsigned) {
        for (std::size_t file; (file = next++) < files_.size();) {
            // Only a head start: a file that cannot be emptied here gives its space back at its
            // close all the same.
            [[maybe_unused]] const int emptied = ::ftruncate(files_[file].get(), 0);
        }
    });
}

void SpillStripes::written(std::size_t piece, unsigned slot, std::uint64_t bytes) {
    const SpillSegment segment{slot, ends_[slot], bytes};
    ends_[slot] += bytes;
    const std::lock_guard lock(mutex_);
    if (pieces_.size() <= piece)
        pieces_.resize(piece + 1);
    pieces_[piece] = segment;
}

std::unique_ptr<SpillRun> SpillStripes::takeRun() {
    std::vector<SpillSegment> segments;
    for (const SpillSegment& piece : pieces_) {
        if (piece.length == 0)
            continue;
        // A thread that wrote the pieces before and after one another wrote them end to end.
        if (!segments.empty() && segments.back().stripe == piece.stripe &&
            segments.back().offset + segments.back().length == piece.offset)
            segments.back().length += piece.length;
        else
            segments.push_back(piece);
    }
    pieces_.clear();
    return std::make_unique<SpillRun>(*this, std::move(segments));
}

}  // namespace kelvora
