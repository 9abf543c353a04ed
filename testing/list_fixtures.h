#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "testing/reference_order.h"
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

/// The records sorted as the whole run sorts them: by the work-file line that starts with
/// sortText, then firstText, then secondText, in the sort filter's order.
inline std::vector<std::string> sortedRecords(std::vector<std::string> records) {
    // Each record's line is made once, not at every comparison.
    struct Keyed {
        std::string line;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        keyed.push_back({expectedWorkLine(sortTextOf(r), firstTextOf(r), secondTextOf(r)), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return referenceBefore(a.line, b.line);
    });
    std::vector<std::string> sorted;
    sorted.reserve(records.size());
    for (const Keyed& k : keyed)
        sorted.push_back(std::move(records[k.index]));
    return sorted;
}

}  // namespace kelvora
