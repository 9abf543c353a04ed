#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "interpreter/collation.h"

/// One line without its line end, with its folded prefix.
struct Line {
    std::string_view text;
    std::uint64_t prefix = 0;
};

/// Orders two lines by the sort's collation.
inline bool lineBefore(const Line& a, const Line& b) {
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix;
    return compareLines(a.text, b.text, std::min<std::size_t>({8, a.text.size(), b.text.size()})) <
           0;
}

/// A sorted sequence of lines read one at a time; a line's text stays valid until the next call.
class LineSource {
  public:
    virtual ~LineSource() = default;
    /// The next line, or false at the end.
    virtual bool next(Line& line) = 0;
};
