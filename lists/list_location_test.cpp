/*
 * Checks the splitting of paths and the rule for list names against tables of inputs and expected
 * results. The input is added to each failure message in the loops, so a failing row can be told
 * from the others.
 */
#include "lists/list_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvora {

namespace {

TEST(ListLocation, SplitsTheFolderFromTheLastPart) {
    // A path ending in a slash gives an empty file name rather than a fault; refusing it is left
    // to listNameFault, which finds no extension.
    const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
        {"people.lst", {".", "people.lst"}},
        {"a/b/people.lst", {"a/b", "people.lst"}},
        {"/people.lst", {"/", "people.lst"}},
        {"/srv/My Lists/x.LST", {"/srv/My Lists", "x.LST"}},
        {"dir/", {"dir", ""}},
    };
    for (const auto& [path, parts] : cases) {
        const ListLocation location = ListLocation::of(path);
        EXPECT_EQ(location.folder, parts.first) << path;
        EXPECT_EQ(location.fileName, parts.second) << path;
    }
    // The extension is found whatever its case, and the case of the name itself is kept.
    EXPECT_EQ(listNameOf("People.LST"), "People");
}

// The last part must be a list file the main program can be asked to sort, and a refusal says
// which rule it breaks.
TEST(ListLocation, TheNameMustBeOneTheMainProgramSorts) {
    // No value means the name is accepted. The other rows hold the whole text of the refusal,
    // including texts that come from fileNameFault, so new wording there fails here.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"people.lst", std::nullopt},
        {"PEOPLE.LST", std::nullopt},
        {"a-b_c~1.lst", std::nullopt},
        {"addresses.lst", "has 9 characters before a dot (\"addresses\"); a name has at most 8"},
        {"people.txt", "is not NAME.lst: kelvora sorts only files whose names end in .lst"},
        {".lst", "is not NAME.lst: kelvora sorts only files whose names end in .lst"},
        {"people", "is not NAME.lst: kelvora sorts only files whose names end in .lst"},
        {"a.b.lst", "has a second dot (\"a.b.lst\")"},
        {"a;b.lst", "holds the character ';', which a file name may not hold"},
        {" people.lst",
         "has a blank at the start or the end of \" people\", which kelvora drops from the list "
         "name it is given"},
        {"a\\b.lst", "holds '\\', which kelvora reads as part of a path, not of the name"},
        {"c:x.lst", "holds ':', which kelvora reads as part of a path, not of the name"},
    };
    for (const auto& [name, fault] : cases)
        EXPECT_EQ(listNameFault(name), fault) << name;
}

}  // namespace

}  // namespace kelvora
