#pragma once

#include "names/list_names.h"
#include "names/resolved_name.h"

namespace kelvora {

/// The files of one alphabetizing pass, each name checked and resolved once as the pass begins
/// and handed to every stage that opens, checks or names the file.
struct RunFiles {
    /// The list file of `names` and its backup, and the work files.
    static RunFiles of(const ListNames& names);

    /// The list, by the program's reading.
    ResolvedName list;
    /// Its backup, by the command interpreter's reading: the copy command makes it.
    ResolvedName backup;
    /// The work files (see workFile).
    ResolvedName exported;
    ResolvedName filtered;
    ResolvedName sorted;
    ResolvedName reordered;
};

}  // namespace kelvora
