/*
 * Calls closeAll up to channelCount + 1 times: each failure frees one channel, so the last round
 * finds none.
 */
#include "app/close_every_channel.h"

#include "core/failure.h"
#include "files/channel_table.h"

namespace kelvora {

void closeEveryChannel(ChannelTable& channels) noexcept {
    for (int round = 0; round <= ChannelTable::channelCount; ++round) {
        try {
            channels.closeAll();
            return;
        } catch (const Failure&) {
        }
    }
}

}  // namespace kelvora
