/*
 * Builds a list's file names from its base name before that name is moved.
 */
#include "names/list_names.h"

namespace kelvora {

ListNames ListNames::of(std::string name) {
    std::string listFile = name + ".lst";
    std::string backup = name + "-lst.old";
    return {std::move(name), std::move(listFile), std::move(backup)};
}

}  // namespace kelvora
