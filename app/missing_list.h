#pragma once

#include <string_view>

namespace kelvora {

/// The list file `listFile` (a name as the program forms it) is not there, in a folder that is:
/// the name resolves on the disk and nothing answers to it. False when the name check refuses it,
/// when a folder of its path is missing, or when the file cannot be looked at for another reason:
/// the run itself reports those.
bool listFileIsMissing(std::string_view listFile);

}  // namespace kelvora
