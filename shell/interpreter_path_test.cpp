#include "shell/interpreter_path.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

TEST(InterpreterPath, FirstExactComspecEntryOrTheDefault) {
    using Environment = std::vector<std::string>;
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

}  // namespace

}  // namespace kelvora
