#include "app/close_every_channel.h"

#include "console/error_code.h"
#include "files/channel_table.h"

void closeEveryChannel(ChannelTable& channels) noexcept {
    for (int round = 0; round <= ChannelTable::channelCount; ++round) {
        try {
            channels.closeAll();
            return;
        } catch (const Failure&) {
        }
    }
}
