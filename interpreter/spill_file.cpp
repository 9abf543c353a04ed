/*
 * Makes the nameless temporary files that hold sorted runs and reads their lines back.
 * createSpillFile() asks the system for a file without a name and turns to createAndUnlink() where
 * that is not supported. SpillReader draws such a file through one buffer: next() takes lines from
 * between begin_ and end_, and refills from offset_ when no whole line is left there.
 */
#include "interpreter/spill_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "interpreter/command_error.h"

namespace kelvora {

namespace {

/// Makes a named file and removes its name at once, with the ending signals held back in
/// between so that no name is left behind.
FileDescriptor createAndUnlink(const std::string& directory) {
    std::string pattern = directory + "/kelvora-sort-XXXXXX";
    // mkostemp() writes the chosen name over the X's, so it needs a writable copy ended by a zero.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    // Kept at once, because the calls below may change errno.
    const int error = errno;
    if (fd >= 0)
        ::unlink(path.data());
    // A signal that came in meanwhile is delivered here, when the name is already gone.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0)
        raiseSystemError("cannot create a temporary file in " + directory, error);
    return FileDescriptor(fd);
}

}  // namespace

FileDescriptor createSpillFile(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return FileDescriptor(fd);
    // These errors can mean that the file system or kernel does not know O_TMPFILE; with others a
    // named file is not tried.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        return createAndUnlink(directory);
    raiseSystemError("cannot create a temporary file in " + directory, errno);
}

SpillReader::SpillReader(FileDescriptor file, std::size_t bufferSize)
    : file_(std::move(file)), capacity_(bufferSize), buffer_(new char[bufferSize]) {}

bool SpillReader::next(Line& line) {
    for (;;) {
        const char* start = buffer_.get() + begin_;
        if (const void* end = std::memchr(start, '\n', end_ - begin_)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - start);
            line.text = std::string_view(start, length);
            line.key = foldedKey(line.text);
            begin_ += length + 1;
            return true;
        }
        if (exhausted_)
            return false;
        const std::size_t rest = end_ - begin_;
        // The unread bytes fill the whole buffer, so begin_ is 0 and the copy can start at the
        // front. A line of 10000 bytes takes a buffer of 4096 to 8192 and then to 16384.
        if (rest == capacity_) {
            // One line longer than the buffer: make room for it.
            std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
            std::memcpy(larger.get(), buffer_.get(), rest);
            buffer_ = std::move(larger);
            capacity_ *= 2;
        } else if (rest > 0) {
            // The two ranges may overlap, which memcpy() does not allow.
            std::memmove(buffer_.get(), buffer_.get() + begin_, rest);
        }
        begin_ = 0;
        end_ = rest;
        // There is always room here, after the growing or moving above, so a count of 0 can only
        // mean the end of the file.
        const std::size_t count =
            readAt(file_.get(), buffer_.get() + end_, capacity_ - end_, offset_, "read error");
        if (count == 0)
            exhausted_ = true;
        offset_ += static_cast<long long>(count);
        end_ += count;
    }
}

}  // namespace kelvora
