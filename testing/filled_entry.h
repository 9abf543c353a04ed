#pragma once

#include "files/list_entry.h"

namespace kelvora {

/// An entry whose every byte is `byte`.
inline ListEntry filledEntry(char byte) {
    ListEntry entry;
    entry.firstText.fill(byte);
    entry.secondText.fill(byte);
    entry.sortText.fill(byte);
    return entry;
}

}  // namespace kelvora
