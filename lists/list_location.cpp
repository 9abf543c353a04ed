/*
 * Splits a list's path into folder and last part, and judges from the text alone whether the main
 * program could sort a file of that name. The checks stop at the first fault.
 */
#include "lists/list_location.h"

#include "core/ascii_case.h"
#include "names/file_name.h"
#include "names/list_names.h"

namespace kelvora {

namespace {

constexpr std::string_view extension = ".lst";

bool hasListExtension(std::string_view fileName) {
    // Strictly longer, so ".lst" alone does not count; this also ensures that the name
    // listNameFault takes front() and back() of is not empty.
    return fileName.size() > extension.size() &&
           equalIgnoringAsciiCase(fileName.substr(fileName.size() - extension.size()), extension);
}

}  // namespace

ListLocation ListLocation::of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {".", std::string(path)};
    // For "/people.lst" nothing stands before the slash, so the root is named outright; an empty
    // folder could not be entered.
    return {slash == 0 ? "/" : std::string(path.substr(0, slash)),
            std::string(path.substr(slash + 1))};
}

std::string listNameOf(std::string_view fileName) {
    if (!hasListExtension(fileName))
        return std::string(fileName);
    return std::string(fileName.substr(0, fileName.size() - extension.size()));
}

std::optional<std::string> listNameFault(std::string_view fileName) {
    if (!hasListExtension(fileName))
        return std::string("is not NAME.lst: kelvora sorts only files whose names end in .lst");
    const std::string name = listNameOf(fileName);
    for (const char separator : {'\\', ':'}) {
        if (name.find(separator) != std::string::npos)
            return "holds '" + std::string(1, separator) +
                   "', which kelvora reads as part of a path, not of the name";
    }
    if (name.front() == ' ' || name.back() == ' ')
        return "has a blank at the start or the end of \"" + name +
               "\", which kelvora drops from the list name it is given";
    // The name rules are applied to the file name ListNames builds, not to the text as given.
    return fileNameFault(ListNames::of(name).listFile);
}

}  // namespace kelvora
