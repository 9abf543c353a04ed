#pragma once

#include <string_view>

#include "names/resolved_name.h"

namespace kelvora {

/// The files of the listing stage, whatever the list was called.
namespace listingFile {
/// The list the listing shows.
inline constexpr std::string_view list = "dir.lst";
/// The listing.
inline constexpr std::string_view listing = "dir";
/// The previous listing, kept by a copy before the new one is begun.
inline constexpr std::string_view previous = "dir.old";
}  // namespace listingFile

/// The listing stage's files, each name checked and resolved once as the stage begins.
struct ListingFiles {
    static ListingFiles resolve();

    ResolvedName list;
    ResolvedName listing;
    ResolvedName previous;
};

/// The channel numbers the listing opens its files on.
namespace listingChannel {
inline constexpr int list = 1;
inline constexpr int output = 2;
}  // namespace listingChannel

}  // namespace kelvora
