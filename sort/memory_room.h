#pragma once

#include <cstdint>
#include <optional>

namespace kelvora {

/// What the process may still map: the room its address-space and data limits leave beside what
/// it already has, and the memory the system has free. Empty where there is no bound.
struct MemoryRoom {
    std::optional<std::uint64_t> addressSpace;
    std::optional<std::uint64_t> data;
    std::optional<std::uint64_t> available;

    /// The least of the three bounds; empty when none is known.
    std::optional<std::uint64_t> least() const;
};

/// The room now, from RLIMIT_AS and RLIMIT_DATA against /proc/self/status (VmSize, VmData), and
/// MemAvailable of /proc/meminfo (or sysinfo's free and buffer memory where that cannot be read).
MemoryRoom memoryRoomNow();

/// The address space a new thread takes for its stack and guard.
std::uint64_t threadStackBytes();

}  // namespace kelvora
