#pragma once

#include <string_view>

namespace kelvora {

/// The work files the stages hand the entries on through, in the order they are written.
namespace workFile {
/// Every record of the list, the past-end entry included (export stage).
inline constexpr std::string_view exported = "sortdir";
/// The entries before the first blank one (filter stage): the sort's input.
inline constexpr std::string_view filtered = "sortdir2";
/// The sort's output.
inline constexpr std::string_view sorted = "sortdir3";
/// The sorted entries with their fields back in record order (reorder stage).
inline constexpr std::string_view reordered = "sortdir4";
}  // namespace workFile

/// The channel numbers each alphabetizing stage opens its files on.
namespace channel {
inline constexpr int exportList = 1;
inline constexpr int exportOutput = 2;
inline constexpr int filterInput = 2;
inline constexpr int filterOutput = 4;
inline constexpr int reorderInput = 1;
inline constexpr int reorderOutput = 2;
inline constexpr int rebuildInput = 2;
inline constexpr int rebuildList = 3;
}  // namespace channel

}  // namespace kelvora
