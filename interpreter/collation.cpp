#include "interpreter/collation.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct Fold {
    std::uint8_t byte;
    char capital;
};

// The code page 437 letters above 127 and the capital each one sorts as.
constexpr Fold letters[] = {
    {128, 'C'},  // C cedilla
    {129, 'U'},  // u umlaut
    {130, 'E'},  // e acute
    {131, 'A'},  // a circumflex
    {132, 'A'},  // a umlaut
    {133, 'A'},  // a grave
    {134, 'A'},  // a ring
    {135, 'C'},  // c cedilla
    {136, 'E'},  // e circumflex
    {137, 'E'},  // e umlaut
    {138, 'E'},  // e grave
    {139, 'I'},  // i umlaut
    {140, 'I'},  // i circumflex
    {141, 'I'},  // i grave
    {142, 'A'},  // A umlaut
    {143, 'A'},  // A ring
    {144, 'E'},  // E acute
    {145, 'A'},  // ae ligature: sorts with its first letter
    {146, 'A'},  // AE ligature: sorts with its first letter
    {147, 'O'},  // o circumflex
    {148, 'O'},  // o umlaut
    {149, 'O'},  // o grave
    {150, 'U'},  // u circumflex
    {151, 'U'},  // u grave
    {152, 'Y'},  // y umlaut
    {153, 'O'},  // O umlaut
    {154, 'U'},  // U umlaut
    // 155 to 159 (cent, pound, yen, peseta, florin) are currency signs, not letters.
    {160, 'A'},  // a acute
    {161, 'I'},  // i acute
    {162, 'O'},  // o acute
    {163, 'U'},  // u acute
    {164, 'N'},  // n tilde
    {165, 'N'},  // N tilde
};

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<std::uint8_t>(byte);
    for (int byte = 'a'; byte <= 'z'; ++byte)
        table[byte] = static_cast<std::uint8_t>(byte - 'a' + 'A');
    for (const Fold& fold : letters)
        table[fold.byte] = static_cast<std::uint8_t>(fold.capital);
    return table;
}

constexpr std::array<std::uint8_t, 256> foldTable = makeTable();

}  // namespace

std::uint8_t foldByte(std::uint8_t byte) {
    return foldTable[byte];
}

std::uint64_t foldedPrefix(std::string_view line) {
    std::uint64_t prefix = 0;
    const std::size_t count = std::min<std::size_t>(line.size(), 8);
    for (std::size_t i = 0; i < count; ++i)
        prefix |= std::uint64_t{foldTable[static_cast<std::uint8_t>(line[i])]} << (56 - 8 * i);
    return prefix;
}

int compareLines(std::string_view a, std::string_view b, std::size_t start) {
    const auto* left = reinterpret_cast<const std::uint8_t*>(a.data());
    const auto* right = reinterpret_cast<const std::uint8_t*>(b.data());
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = start;
    while (i < common) {
        // Eight equal raw bytes are eight equal folded bytes: skip them in one step.
        if (i + 8 <= common) {
            std::uint64_t x;
            std::uint64_t y;
            std::memcpy(&x, left + i, 8);
            std::memcpy(&y, right + i, 8);
            if (x == y) {
                i += 8;
                continue;
            }
        }
        const std::uint8_t x = foldTable[left[i]];
        const std::uint8_t y = foldTable[right[i]];
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return common == 0 ? 0 : std::memcmp(left, right, common);
}
