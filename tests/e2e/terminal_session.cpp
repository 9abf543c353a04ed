/*
 * Runs a program on the slave side of a pseudo-terminal and plays the person and the terminal on
 * the master side. The constructor opens the pair and starts the child; pump() then moves output
 * from the master to both the transcript and the emulated terminal. The waiting methods call
 * pump() in a loop and test a condition in between, so output advances only while one of these
 * methods, or a blocked type(), runs. The end of the terminal (closed_) and the end of the process
 * (exited_) are tracked apart, since either can be noticed first.
 */
#include "tests/e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace kelvora {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

TerminalSession::TerminalSession(const Options& options)
    : terminal_(options.rows, options.columns) {
    // Everything the child needs is prepared before it starts, so it only calls
    // async-signal-safe functions.
    std::vector<std::string> environment;
    // Inherited entries are dropped when the options set the same name, and locale settings are
    // dropped regardless, so the program's locale comes only from the options and not from the
    // machine running the test.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& added : options.environment)
            replaced = replaced || added.substr(0, added.find('=')) == name;
        if (!replaced && !name.starts_with("LC_") && name != "LANG")
            environment.emplace_back(entry);
    }
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    std::vector<char*> envp;
    // The pointers lead into the strings of environment, which must not grow or be destroyed
    // before execve(). The same holds for args and argv.
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string directory = options.directory;

    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    // Runs in the child. Taking the controlling terminal requires a session leader, hence
    // ChildLeads::Session. The returned 125, 126 and 127 become exit statuses that tell which step
    // failed.
    child_.emplace(
        [&](int) {
            close(master_);
            // The terminal of the session the child leads, and its standard descriptors.
            if (ioctl(slave, TIOCSCTTY, 0) != 0)
                return 125;
            for (int fd = 0; fd <= 2; ++fd)
                dup2(slave, fd);
            // If slave is itself one of 0 to 2 it now serves as a standard descriptor and must
            // stay open.
            if (slave > 2)
                close(slave);
            if (!directory.empty() && chdir(directory.c_str()) != 0)
                return 126;
            execve(argv[0], argv.data(), envp.data());
            return 127;
        },
        ChildLimits{}, ChildLeads::Session);
    // While the parent held the slave open, reading the master could never report that the
    // program's side had closed.
    close(slave);
    if (child_->pid() < 0)
        throw std::runtime_error("fork failed");
    // pump() reads until nothing is left; on a blocking descriptor its last read would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// The child goes first, because closing the master would hang up the terminal under a program
// still running.
TerminalSession::~TerminalSession() {
    child_.reset();
    close(master_);
}

// When the terminal's input is full, output is read before trying again, as the program may itself
// be stuck writing and so not reading keys. On other errors the remaining bytes are dropped.
void TerminalSession::type(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pump(std::chrono::milliseconds(10));
            continue;
        }
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Only polls, without waiting; once exited_ is set the child is not asked again.
void TerminalSession::reap() {
    if (!exited_ && child_->waitFor(std::chrono::milliseconds(0)))
        exited_ = true;
}

bool TerminalSession::pump(std::chrono::milliseconds timeout) {
    if (closed_)
        return false;
    pollfd p{master_, POLLIN, 0};
    // A timeout counts as true: false is kept for a closed terminal.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
        return true;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
            transcript_.append(bytes);
            terminal_.write(bytes);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        // EIO: every process on the terminal has closed it.
        closed_ = true;
        return false;
    }
}

bool TerminalSession::waitUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        // Tested before the deadline, so a condition that already holds succeeds even with a limit
        // of zero.
        if (done())
            return true;
        if (Clock::now() >= end)
            return false;
        if (!pump(std::chrono::milliseconds(20))) {
            // With the terminal closed no more output can come, but the process may still be
            // ending. The condition gets one more test after reap(); the sleep keeps the loop from
            // spinning, since pump() now returns at once.
            reap();
            if (done())
                return true;
            if (exited_)
                return false;
            usleep(10000);
        }
    }
}

bool TerminalSession::waitForText(std::string_view text, std::chrono::milliseconds limit) {
    // Searches the screen as it stands, not the transcript, so text since overwritten is not
    // found.
    return waitUntil([&] { return terminal_.text().find(text) != std::string::npos; }, limit);
}

bool TerminalSession::waitForExit(std::chrono::milliseconds limit) {
    if (!waitUntil(
            [&] {
                reap();
                return exited_;
            },
            limit))
        return false;
    // The exit can be seen before the last output has been read.
    drain();
    return true;
}

void TerminalSession::drain() {
    for (;;) {
        const std::size_t before = transcript_.size();
        // pump() returns true with or without data, so the transcript's size tells whether 50 ms
        // passed quietly.
        if (!pump(std::chrono::milliseconds(50)) || transcript_.size() == before)
            return;
    }
}

void TerminalSession::settle(std::chrono::milliseconds period) {
    const auto end = Clock::now() + period;
    while (Clock::now() < end) {
        if (!pump(std::chrono::milliseconds(10)))
            usleep(10000);
    }
}

void TerminalSession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The emulator changes first, so that what the program draws in answer to the signal meets the
    // new size.
    terminal_.resize(rows, columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

std::string TerminalSession::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c)
        out += utf8(terminal_.glyph(row, c));
    return out;
}

}  // namespace kelvora
