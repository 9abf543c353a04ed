#include "stages/entry_tally.h"

#include <cstring>

namespace kelvora {

namespace {

/// Mixes one 8-byte word into a running hash.
std::uint64_t mixedIn(std::uint64_t hash, std::uint64_t word) {
    hash ^= word;
    hash *= 0xBF58476D1CE4E5B9u;
    return hash ^ (hash >> 29);
}

/// A 64-bit hash of the entry's 96 bytes: its 8-byte words mixed in turn into two running hashes
/// (even and odd words, so that the two chains of multiplications overlap), then both mixed into
/// one so that every input bit reaches every output bit.
std::uint64_t hashOf(const ListEntry& entry) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    std::uint64_t even = 0x9E3779B97F4A7C15u;
    std::uint64_t odd = 0xD1B54A32D192ED03u;
    for (std::size_t at = 0; at < sizeof entry; at += 2 * sizeof(std::uint64_t)) {
        std::uint64_t words[2];
        std::memcpy(words, bytes + at, sizeof words);
        even = mixedIn(even, words[0]);
        odd = mixedIn(odd, words[1]);
    }
    std::uint64_t hash = mixedIn(even, odd);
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
