// Fuzz target for the file-name check, both readings (the program's and the interpreter's): a
// name is refused with 64 or 68 only, a forbidden character is always refused, and a checked
// name holds short-name components in upper case within the length limit, whose canonical form
// checks again as a name and is then stable; the rule a name breaks is given exactly when it is
// refused.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "names/file_name.h"
#include "testing/name_readings.h"

using namespace kelvora;

namespace {

constexpr std::size_t maxPathLength = 129;

void require(bool condition) {
    if (!condition)
        std::abort();
}

/// A component as the check leaves it: a base of 1 to 8 characters, at most one dot, an
/// extension of at most 3 characters unless the dot was implied.
void checkComponent(std::string_view component, bool impliedExtensions) {
    if (component == "..")
        return;
    require(!hasForbiddenCharacter(component));
    const std::size_t dot = component.find('.');
    const std::size_t base = dot == std::string_view::npos ? component.size() : dot;
    require(base >= 1 && base <= 8);
    if (dot == std::string_view::npos)
        return;
    const std::string_view extension = component.substr(dot + 1);
    require(!extension.empty() && extension.find('.') == std::string_view::npos);
    require(impliedExtensions || extension.size() <= 3);
}

void checkName(std::string_view name, Outcome<FileName> (*examine)(std::string_view),
               std::optional<std::string> (*fault)(std::string_view), bool impliedExtensions) {
    const Outcome<FileName> outcome = examine(name);
    // The rule a name breaks is given exactly when the check refuses it.
    const std::optional<std::string> rule = fault(name);
    require(rule.has_value() == !outcome && (!rule || !rule->empty()));
    if (!outcome) {
        require(outcome.code() == ErrorCode::BadFileName ||
                outcome.code() == ErrorCode::DeviceUnavailable);
        return;
    }
    require(!hasForbiddenCharacter(name));
    const FileName& checked = *outcome;
    const std::string root = checked.absolute ? "C:\\" : "C:";
    require(checked.canonical.starts_with(root));
    require(checked.canonical.size() + (checked.absolute ? 0 : 1) <= maxPathLength);
    require(!checked.components.empty() && checked.components.back() != "..");

    std::string joined;
    bool climbing = true;
    for (const std::string& component : checked.components) {
        climbing = climbing && component == "..";
        require(climbing || component != "..");  // ".." only leads, climbing out
        checkComponent(component, impliedExtensions);
        if (!joined.empty())
            joined += '\\';
        for (char c : component)
            joined += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    require(checked.canonical == root + joined);

    // A checked name is a good name; a second check can only cut an implied extension to three.
    const Outcome<FileName> again = examine(checked.canonical);
    require(static_cast<bool>(again) && again->absolute == checked.absolute);
    const Outcome<FileName> stable = examine(again->canonical);
    require(static_cast<bool>(stable) && stable->canonical == again->canonical);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    checkName(name, examineFileName, fileNameFault, true);
    checkName(name, examineCommandFileName, commandFileNameFault, false);
    return 0;
}
