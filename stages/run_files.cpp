/*
 * Resolves the names of one pass into a single value that the stages share.
 */
#include "stages/run_files.h"

#include "stages/work_files.h"

namespace kelvora {

RunFiles RunFiles::of(const ListNames& names) {
    // Initializers follow the field order; the compiler would accept two swapped.
    return {ResolvedName::program(names.listFile),     ResolvedName::command(names.backup),
            ResolvedName::program(workFile::exported), ResolvedName::program(workFile::filtered),
            ResolvedName::program(workFile::sorted),   ResolvedName::program(workFile::reordered)};
}

}  // namespace kelvora
