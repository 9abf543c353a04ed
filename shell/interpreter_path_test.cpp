/*
 * Table-driven tests of how the interpreter's path is read from an environment and made absolute.
 * The first table pins the choice of entry and the drive handling; the second feeds each
 * environment through the relative check and the rewrite, then checks the result again.
 */
#include "shell/interpreter_path.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

TEST(InterpreterPath, FirstExactComspecEntryOrTheDefault) {
    using Environment = std::vector<std::string>;
    // Rows cover near misses of the key (other case, longer names, no equals sign), duplicates,
    // both drive cases, and a value that itself holds a space and an equals sign.
    const struct {
        Environment environment;
        std::string path;
    } cases[] = {
        {{}, "/COMMAND.COM"},
        {{"PATH=/bin", "HOME=/root"}, "/COMMAND.COM"},
        {{"comspec=/bin/sh"}, "/COMMAND.COM"},
        {{"Comspec=/bin/sh"}, "/COMMAND.COM"},
        {{"COMSPECX=/bin/sh", "XCOMSPEC=/bin/sh", "COMSPEC"}, "/COMMAND.COM"},
        {{"PATH=/bin", "COMSPEC=/first", "COMSPEC=/second"}, "/first"},
        {{"comspec=/lower", "COMSPEC=/upper"}, "/upper"},
        {{"COMSPEC=C:\\KELVORA\\COMMAND.COM"}, "/KELVORA/COMMAND.COM"},
        {{"COMSPEC=c:tools\\cmd"}, "tools/cmd"},
        {{"COMSPEC=D:\\COMMAND.COM"}, "D:\\COMMAND.COM"},
        {{"COMSPEC=/opt/k v/cmd=1"}, "/opt/k v/cmd=1"},
        {{"COMSPEC="}, ""},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& entry : c.environment)
            shown += entry + " ";
        EXPECT_EQ(interpreterPath(c.environment), c.path) << shown;
    }
}

TEST(InterpreterPath, ARelativeOneIsMadeAbsoluteAgainstTheStartFolder) {
    using Environment = std::vector<std::string>;
    const struct {
        Environment environment;
        bool relative;
        // The whole environment expected back, so the first row also proves that the order and the
        // second COMSPEC entry stay untouched.
        Environment absolute;
    } cases[] = {
        {{"PATH=/bin", "COMSPEC=bin/cmd", "COMSPEC=other"},
         true,
         {"PATH=/bin", "COMSPEC=/start/bin/cmd", "COMSPEC=other"}},
        {{"COMSPEC=c:tools\\cmd"}, true, {"COMSPEC=/start/tools/cmd"}},
        {{"COMSPEC=cmd"}, true, {"COMSPEC=/start/cmd"}},
        {{"COMSPEC=../cmd"}, true, {"COMSPEC=/start/../cmd"}},
        // Another drive's name, kept as it is, leads from the start folder too.
        {{"COMSPEC=D:\\COMMAND.COM"}, true, {"COMSPEC=/start/D:\\COMMAND.COM"}},
        // Absolute already, the default on the drive's root, and a value that names nothing.
        {{"COMSPEC=/opt/cmd"}, false, {"COMSPEC=/opt/cmd"}},
        {{"COMSPEC=C:\\KELVORA\\CMD"}, false, {"COMSPEC=C:\\KELVORA\\CMD"}},
        {{"PATH=/bin"}, false, {"PATH=/bin"}},
        {{"COMSPEC="}, false, {"COMSPEC="}},
    };
    for (const auto& c : cases) {
        // back() needs at least one entry, so an empty environment cannot be a row here, unlike in
        // the table above.
        const std::string shown = c.environment.back();
        EXPECT_EQ(interpreterPathIsRelative(c.environment), c.relative) << shown;
        const Environment absolute = withInterpreterPathAbsolute(c.environment, "/start");
        EXPECT_EQ(absolute, c.absolute) << shown;
        // Holds for unchanged rows too: a rewritten path starts with "/start", and an empty value
        // does not count as relative.
        EXPECT_FALSE(interpreterPathIsRelative(absolute)) << shown;
    }
}

}  // namespace

}  // namespace kelvora
