/*
 * Resolves the three fixed names; the braces fill ListingFiles by position, in its declared order.
 */
#include "listing/listing_files.h"

namespace kelvora {

ListingFiles ListingFiles::resolve() {
    return {ResolvedName::program(listingFile::list), ResolvedName::program(listingFile::listing),
            ResolvedName::program(listingFile::previous)};
}

}  // namespace kelvora
