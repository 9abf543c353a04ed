#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "sort/collation.h"

namespace kelvora {

/// One line without its line end, with its folded key.
struct Line {
    std::string_view text;
    FoldedKey key;
};

/// Orders two lines by the sort's collation.
inline bool lineBefore(const Line& a, const Line& b) {
    if (!(a.key == b.key))
        return a.key < b.key;
    return compareLines(a.text, b.text, std::min({foldedKeyBytes, a.text.size(), b.text.size()})) <
           0;
}

/// A sorted sequence of lines read one at a time; a line's text stays valid until the next call.
class LineSource {
  public:
    virtual ~LineSource() = default;
    /// The next line, or false at the end.
    virtual bool next(Line& line) = 0;
};

}  // namespace kelvora
