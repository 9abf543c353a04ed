// The preloaded fault library applies the rules it can read, and stops a process as it starts on
// a rule it cannot, naming the rule and what is wrong with it: a mistyped rule never lets a test
// run without its fault.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"
#include "testing/test_process.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// One rule string in force while the interpreter runs "copy a b", and the way that process must
// then end.
struct RulesCase {
    const char* name;
    std::string rules;
    // 0 or 1 when the copy itself ends, `unreadable` when the process is stopped as it starts, and
    // 128 plus the signal's number when a rule's signal ends it.
    int status;
    std::string output;
    /// What is wrong, after the rule named: empty for rules that can be read.
    std::string wrong;
    /// The rule the message names, when it is not all of `rules`.
    std::optional<std::string> named = std::nullopt;
};

void PrintTo(const RulesCase& c, std::ostream* os) {
    *os << c.name;
}

// Differs from the copy's own 0 and 1 and from 128 plus a signal, so a refused rule cannot pass
// for a copy that failed or was killed.
constexpr int unreadable = 125;
// Also the mark of success: the test expects the file b exactly when a case's output equals this
// text.
const std::string copied = "1 file(s) copied\n";
const std::string syncFailed = "COPY: write error: Input/output error\n0 file(s) copied\n";
const std::string notAnAction =
    " is neither an errno name nor FIFO nor SYMLINK nor a signal the library sends (SIGKILL, "
    "SIGTERM, SIGINT, SIGHUP or SIGUSR1)";
// Over the 511 bytes a PATH may have, while the whole rule stays under 699 (8 + 600 + 6 = 614), so
// only the PATH limit can be what stops it.
const std::string longPath(600, 'p');
// 8 + 700 + 6 = 714 bytes, over the limit for a whole rule. Its PATH is too long as well, so the
// case also pins which of the two complaints is made.
const std::string longRule = "*:fsync:" + std::string(700, 'p') + ":*:EIO";

// One rename rule and eight link rules, one more than the library takes. The first differs from
// the rest so that the message can be seen to name a rule past the limit, not the first.
std::string nineRules() {
    std::string rules = "*:rename:x:*:EIO";
    for (int i = 0; i < 8; ++i)
        rules += ";*:link:x:*:EIO";
    return rules;
}

class FaultRules : public ::testing::TestWithParam<RulesCase> {};

TEST_P(FaultRules, AreAppliedOrStopTheProcessWithTheReason) {
    const RulesCase& c = GetParam();
    ScratchDirectory dir;
    // The copy works in a folder of its own, which keeps the trace file out of it.
    fs::create_directory("run");
    writeFile("run/a", "alpha\n");
    const fs::path trace = dir.path() / "trace";
    const ProcessResult result = runInterpreter(dir.path() / "run", "copy a b", "/dev/null",
                                                [&] { useCallFaults(trace, c.rules); });
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
    // A readable rule must leave standard error empty even when the copy fails, since COPY's own
    // messages are expected in the output.
    EXPECT_EQ(result.error, c.wrong.empty()
                                ? ""
                                : "call faults: cannot read the rule '" +
                                      c.named.value_or(c.rules) + "': " + c.wrong + "\n");
    EXPECT_EQ(fs::exists("run/b"), c.output == copied);
}

// Each name becomes part of a test's name, so it must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Rules, FaultRules,
    ::testing::Values(
        RulesCase{"None", "", 0, copied, ""},
        RulesCase{"EveryCall", "*:fsync:*:*:EIO", 1, syncFailed, ""},
        RulesCase{"FirstCall", "kelvora-command:fsync:*:1:EIO", 1, syncFailed, ""},
        RulesCase{"MistypedAction", "*:fsync:*:*:EIOO", unreadable, "", "EIOO" + notAnAction},
        RulesCase{"SignalSent", "*:fsync:*:1:SIGUSR1", 128 + SIGUSR1, "", ""},
        RulesCase{"SignalNotSent", "*:fsync:*:*:SIGUSR2", unreadable, "", "SIGUSR2" + notAnAction},
        RulesCase{"CallNotIntercepted", "*:fsynk:*:*:EIO", unreadable, "",
                  "fsynk is not a call the library intercepts (tmpfile, create, open, fsync, "
                  "rename, link, unlink, fchmod, fchown or write)"},
        RulesCase{"FieldMissing", "*:fsync:*:EIO", unreadable, "",
                  "it has 4 fields, not the 5 of PROGRAM:CALL:PATH:NTH:ACTION"},
        RulesCase{"FieldTooMany", "*:fsync:*:*:EIO:x", unreadable, "",
                  "it has 6 fields, not the 5 of PROGRAM:CALL:PATH:NTH:ACTION"},
        RulesCase{"FieldEmpty", "*:fsync::*:EIO", unreadable, "",
                  "PATH is empty (* stands for any)"},
        RulesCase{"NthFromZero", "*:fsync:*:0:EIO", unreadable, "",
                  "0 is neither * nor a count from 1"},
        RulesCase{"NthNotANumber", "*:fsync:*:1st:EIO", unreadable, "",
                  "1st is neither * nor a count from 1"},
        RulesCase{"EmptyRulesAreNone", ";*:fsync:*:*:EIO;;", 1, syncFailed, ""},
        RulesCase{"PathTooLong", "*:fsync:" + longPath + ":*:EIO", unreadable, "",
                  "PATH is longer than 511 bytes"},
        RulesCase{"RuleTooLong", longRule, unreadable, "", "a rule is longer than 699 bytes"},
        RulesCase{"MoreThanEight", nineRules(), unreadable, "", "there are more than 8 rules",
                  "*:link:x:*:EIO"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
