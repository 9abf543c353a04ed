#pragma once

namespace kelvora {

/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file opened
/// later can take its number and receive what is meant for standard input, output or error.
/// False when /dev/null could not be opened: a descriptor is still closed.
bool openClosedStandardDescriptors();

}  // namespace kelvora
