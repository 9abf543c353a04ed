#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "testing/run_support.h"

namespace kelvora {

/// A made-up list of `count` records in mixed case, ASCII only, none blank, in no order.
inline std::vector<std::string> mixedCaseRecords(int count) {
    static const char* const words[] = {"apple", "Birch", "cedar", "Daisy",   "elm",  "Fern",
                                        "grape", "Hazel", "iris",  "Juniper", "kale", "Lilac"};
    std::vector<std::string> records;
    unsigned seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const std::string key = std::string(words[(seed >> 8) % 12]) + " " +
                                std::string(words[(seed >> 16) % 12]) + " " + std::to_string(i);
        records.push_back(
            record("C:\\PLACE\\" + std::to_string(i), "note " + std::to_string(i), key));
    }
    return records;
}

inline std::string joined(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records)
        bytes += r;
    return bytes;
}

inline std::string sortTextOf(const std::string& rec) {
    return rec.substr(60, 36);
}
inline std::string firstTextOf(const std::string& rec) {
    return rec.substr(0, 30);
}
inline std::string secondTextOf(const std::string& rec) {
    return rec.substr(30, 30);
}

/// The order the sort filter gives ASCII lines: letters compared without case, ties in byte
/// order.
inline bool foldedLess(const std::string& a, const std::string& b) {
    auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    const bool lessFolded =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
            return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
        });
    const bool greaterFolded =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [&](char x, char y) {
            return fold(static_cast<unsigned char>(x)) < fold(static_cast<unsigned char>(y));
        });
    if (lessFolded || greaterFolded)
        return lessFolded;
    return a < b;
}

/// The records sorted as the whole run sorts them: by the work-file line that starts with
/// sortText, then firstText, then secondText.
inline std::vector<std::string> sortedRecords(std::vector<std::string> records) {
    std::stable_sort(
        records.begin(), records.end(), [](const std::string& a, const std::string& b) {
            return foldedLess(workLine(sortTextOf(a), firstTextOf(a), secondTextOf(a)),
                              workLine(sortTextOf(b), firstTextOf(b), secondTextOf(b)));
        });
    return records;
}

}  // namespace kelvora
