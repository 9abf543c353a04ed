#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// What the main program will find in a list file.
struct ListFindings {
    /// Whole records.
    long long records = 0;
    /// The bytes of a partial record at the end; 0 when there is none.
    std::size_t partialBytes = 0;
    /// The first record whose sort text the filter reads as blank: where sorting stops.
    std::optional<long long> firstBlank;
    /// The first of the sorted records that sorts before the one ahead of it.
    std::optional<long long> firstOutOfOrder;
    /// The file holds bytes past the last record a list can have: the main program refuses it
    /// before anything else, and nothing more was looked at.
    bool beyondLimit = false;

    /// Records the main program reads, a partial one included.
    long long recordsRead() const { return records + (partialBytes > 0 ? 1 : 0); }
    /// The main program sorts the whole list and refuses nothing: no partial record, no blank
    /// sort text with records after it, not too many records.
    bool clean() const;
};

/// Reads the open list file `fd` as the main program's stages will: each record (a partial one
/// as its bytes and zero bytes) through a work-file line and back, as the filter reads it, its
/// sort text blank when only spaces come back, the records before the first blank one compared
/// as the sort compares their lines. A failing read raises its code naming `listName`.
ListFindings examineList(int fd, const std::string& listName);

/// The findings as lines for standard output, the first naming the list as `listName`.
std::string findingsReport(const ListFindings& findings, std::string_view listName);

}  // namespace kelvora
