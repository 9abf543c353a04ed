#include "stages/entry_tally.h"

#include <cstring>

namespace kelvora {

namespace {

/// A 64-bit hash of the entry's 96 bytes: each 8-byte word mixed in turn, then a final mix so
/// that every input bit reaches every output bit.
std::uint64_t hashOf(const ListEntry& entry) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    std::uint64_t hash = 0x9E3779B97F4A7C15u;
    for (std::size_t at = 0; at < sizeof entry; at += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, sizeof word);
        hash ^= word;
        hash *= 0xBF58476D1CE4E5B9u;
        hash ^= hash >> 29;
    }
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53u;
    hash ^= hash >> 33;
    return hash;
}

}  // namespace

void EntryTally::add(const ListEntry& entry) {
    const std::uint64_t hash = hashOf(entry);
    ++count_;
    sum_ += hash;
    xor_ ^= hash;
}

}  // namespace kelvora
