#pragma once

#include <cstdint>

#include "files/list_entry.h"

namespace kelvora {

/// How many entries a stage handed on or took back, and an order-independent digest of them:
/// the sum and the xor of a 64-bit hash of each. Tallies of the same entries in any order are
/// equal; entries lost, repeated or replaced make them differ.
class EntryTally {
  public:
    void add(const ListEntry& entry);
    long long count() const { return count_; }
    bool operator==(const EntryTally&) const = default;

  private:
    long long count_ = 0;
    std::uint64_t sum_ = 0;
    std::uint64_t xor_ = 0;
};

}  // namespace kelvora
