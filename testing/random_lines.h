#pragma once

#include <random>
#include <string>

namespace kelvora {

/// `count` lines of up to `longest` bytes drawn from `alphabet`, the same for the same `seed`;
/// the last without its line feed unless `finalLineEnd`.
inline std::string randomLines(unsigned seed, int count, const std::string& alphabet, int longest,
                               bool finalLineEnd = true) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(random() % static_cast<unsigned>(longest + 1));
        for (int j = 0; j < length; ++j)
            text += alphabet[random() % alphabet.size()];
        text += '\n';
    }
    if (!finalLineEnd && !text.empty())
        text.pop_back();
    return text;
}

}  // namespace kelvora
