#pragma once

#include <cstdint>
#include <optional>

#include "console/key.h"

namespace kelvora {

/// Where typed bytes come from: a terminal, which sends 10 for Ctrl+J, or redirected input, whose
/// lines end with it.
enum class TypedBytes { FromTerminal, AsLines };

/// What one byte typed alone (not part of a longer sequence) means as a key: 13 (Ctrl+M) Enter,
/// 8 (Ctrl+H) and 127 Backspace, 9 (Ctrl+I) Tab, 27 Esc, 10 Enter in lines (Ctrl+J on a terminal);
/// any other byte its character.
Key keyForByte(std::uint8_t byte, TypedBytes from);

/// The named key that a Ctrl letter's control byte arriving as a character stands for: Enter for
/// Ctrl+M, Backspace for Ctrl+H, Tab for Ctrl+I. Nothing for any other byte (127 and 27 as
/// characters are typed).
std::optional<Key::Kind> keyOfCtrlLetter(std::uint8_t byte);

}  // namespace kelvora
