/*
 * Joins a pseudo-terminal to an emulated one: output written to the slave waits in the kernel
 * until pump() reads it from the master into transcript and emulator.
 */
#include "tests/e2e/pty_pair.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

namespace kelvora {

PtyPair::PtyPair(int rows, int columns) : terminal_(rows, columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    // Lets the loop in pump() end once the output is drained, where a blocking read would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    closeMaster();
    close(slave_);
}

void PtyPair::pump() {
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n <= 0)
            return;
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        transcript_.append(bytes);
        terminal_.write(bytes);
    }
}

void PtyPair::type(const std::string& bytes) {
    // The non-blocking master may take fewer bytes than asked; that throws too.
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("typing failed");
}

void PtyPair::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // Setting it on the master also changes the size the slave reports.
    ioctl(master_, TIOCSWINSZ, &size);
    terminal_.resize(rows, columns);
}

void PtyPair::closeMaster() {
    if (master_ >= 0)
        close(master_);
    // Keeps the destructor from closing the descriptor again after an early call.
    master_ = -1;
}

}  // namespace kelvora
