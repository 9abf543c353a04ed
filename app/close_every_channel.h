#pragma once

namespace kelvora {

class ChannelTable;

/// Closes every channel whatever happens. A failed write-out frees its channel and leaves the
/// later ones open, so closing is repeated until the table is empty; there is nothing left to
/// report a failure to.
void closeEveryChannel(ChannelTable& channels) noexcept;

}  // namespace kelvora
