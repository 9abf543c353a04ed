#pragma once

#include <string>

namespace kelvora {

/// The programs of this build, as the tests start them.
inline std::string programPath() {
    return KELVORA_BINARY_DIR "/app/kelvora";
}
inline std::string interpreterProgramPath() {
    return KELVORA_BINARY_DIR "/interpreter/kelvora-command";
}
inline std::string listToolPath() {
    return KELVORA_BINARY_DIR "/lists/kelvora-list";
}
inline std::string keyPrinterPath() {
    return KELVORA_BINARY_DIR "/terminal/kelvora-keys";
}
/// The example list shipped with the program.
inline std::string exampleListPath() {
    return KELVORA_SOURCE_DIR "/examples/dir.lst";
}

}  // namespace kelvora
