#pragma once

#include <cstdint>

namespace kelvora {

class ChannelTable;
class Console;
class StageEvents;
struct ListingFiles;
struct Progress;

/// Writes the boxed two-column listing of the listing's record channel into its text channel,
/// echoing each line, and shows the closing message. Opens nothing: it works on whatever the
/// channels hold. One writer serves one pass of the run, so where it stands is where this pass's
/// listing stands.
class ListingWriter {
  public:
    /// Every entry line written counts in `progress` and is told to `events`.
    ListingWriter(Console& console, ChannelTable& channels, Progress& progress, StageEvents& events)
        : console_(console), channels_(channels), progress_(progress), events_(events) {}

    void write();

    /// The record the current line starts with; 0 before the writer has begun one.
    std::uint64_t lineRecord() const { return lineRecord_; }

  private:
    Console& console_;
    ChannelTable& channels_;
    Progress& progress_;
    StageEvents& events_;
    std::uint64_t lineRecord_ = 0;
};

/// How many entry lines the writer writes for the listing's list of `files` as it is now: one for
/// each record that pairs with one a column further on, and at least one; -1 when it cannot be
/// seen.
long long listingLineCount(const ListingFiles& files);

}  // namespace kelvora
