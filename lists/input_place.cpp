#include "lists/input_place.h"

#include <array>
#include <string_view>

namespace kelvora {

namespace {

constexpr std::array<std::string_view, 3> fieldNames = {"first text", "second text", "sort text"};

}  // namespace

std::string inputPlace(long long line, std::size_t field) {
    std::string place = "line " + std::to_string(line);
    if (field == 0)
        return place;
    place += ", field " + std::to_string(field);
    if (field <= fieldNames.size())
        place += " (" + std::string(fieldNames[field - 1]) + ")";
    return place;
}

}  // namespace kelvora
