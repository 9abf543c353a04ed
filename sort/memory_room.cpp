/*
 * Reads the process's limits and use and the system's free memory, so that a caller can size its
 * memory to the tightest bound. An unknown bound stays empty and is skipped when the least is
 * taken, while a bound of zero counts.
 */
#include "sort/memory_room.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace kelvora {

namespace {

/// The value in kilobytes of the line of `file` that starts with `field` (such as "VmSize:"),
/// in bytes.
std::optional<std::uint64_t> kilobyteField(const char* file, const std::string& field) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // The conversion skips the blanks before the number and stops at the unit: "VmSize:   2048
        // kB" gives 2097152.
        if (line.starts_with(field))
            return std::stoull(line.substr(field.size())) * 1024;
    }
    return std::nullopt;
}

/// The room a soft limit leaves beside `used`; empty for no limit.
std::optional<std::uint64_t> roomUnder(int resource, std::optional<std::uint64_t> used) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    // When the use cannot be read it counts as zero, leaving the whole limit as room.
    const std::uint64_t taken = used.value_or(0);
    // Use above the limit gives zero; the unsigned difference would wrap to a huge room.
    return limit.rlim_cur > taken ? limit.rlim_cur - taken : 0;
}

std::uint64_t availableBySysinfo() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return 0;
    // Widened to 64 bits before the sum and product, which could overflow a 32-bit long.
    return (std::uint64_t{info.freeram} + info.bufferram) * info.mem_unit;
}

}  // namespace

std::optional<std::uint64_t> MemoryRoom::least() const {
    std::optional<std::uint64_t> result;
    for (const std::optional<std::uint64_t>& bound : {addressSpace, data, available}) {
        if (bound)
            result = result ? std::min(*result, *bound) : *bound;
    }
    return result;
}

MemoryRoom memoryRoomNow() {
    MemoryRoom room;
    room.addressSpace = roomUnder(RLIMIT_AS, kilobyteField("/proc/self/status", "VmSize:"));
    room.data = roomUnder(RLIMIT_DATA, kilobyteField("/proc/self/status", "VmData:"));
    room.available = kilobyteField("/proc/meminfo", "MemAvailable:");
    if (!room.available)
        room.available = availableBySysinfo();
    return room;
}

std::uint64_t threadStackBytes() {
    pthread_attr_t attributes;
    // These values stand when the default attributes cannot be read: 8388608 + 4096 = 8392704
    // bytes.
    std::size_t stack = std::size_t{8} << 20;
    std::size_t guard = 4096;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &stack);
        ::pthread_attr_getguardsize(&attributes, &guard);
        ::pthread_attr_destroy(&attributes);
    }
    return stack + guard;
}

}  // namespace kelvora
