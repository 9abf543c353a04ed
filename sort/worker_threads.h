#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace kelvora {

/// Runs `work` on a thread of its own; false when no thread can be had, so the caller does it.
template <typename Work>
bool startWorker(std::vector<std::thread>& workers, Work work) {
    try {
        workers.emplace_back(work);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

/// Runs `work(slot)` on the calling thread (slot 0) and on up to `threads - 1` more at once (slots
/// 1 and on), as many as can be had, and returns when all are done. `work` must not throw.
template <typename Work>
void runOnThreads(unsigned threads, const Work& work) {
    std::vector<std::thread> workers;
    workers.reserve(threads > 0 ? threads - 1 : 0);
    for (unsigned slot = 1; slot < threads; ++slot)
        if (!startWorker(workers, [&work, slot] { work(slot); }))
            break;
    work(0U);
    for (std::thread& worker : workers)
        worker.join();
}

}  // namespace kelvora
