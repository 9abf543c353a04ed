/*
 * Feeds a fresh guard short sequences of failures and checks the verdict of each call. The helpers
 * build the run's state at a failure: keys typed with listing record 0, which leaves just the
 * progress rule able to end the run, or listing lines with a record, which brings the
 * code-and-record rule into play. Order matters within a sequence, since a call is judged against
 * what the one before it left in the guard.
 */
#include "app/repetition_guard.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

constexpr ErrorCode unknown = ErrorCode::PathFileAccessError;
constexpr ErrorCode pastTheLastRecord = ErrorCode::BadRecordNumber;

/// What the guard is told at a failure: the run's progress and where the listing writer stood.
struct AtFailure {
    Progress progress;
    std::uint64_t listingRecord = 0;
};

AtFailure typed(std::uint64_t keys) {
    AtFailure at;
    at.progress.keysTyped = keys;
    return at;
}

AtFailure listedUpTo(std::uint64_t lines, std::uint64_t record) {
    AtFailure at;
    at.progress.listingLinesWritten = lines;
    at.listingRecord = record;
    return at;
}

bool guardEnds(RepetitionGuard& guard, Continuation pass, Continuation next, ErrorCode code,
               const AtFailure& at) {
    return guard.shouldEnd(pass, next, code, at.progress, at.listingRecord);
}

TEST(RepetitionGuard, EndsAfterTheSecondFruitlessPassOfTheSamePoint) {
    RepetitionGuard guard;
    // A failure in the stages sends the run to the writer, whose passes keep failing.
    EXPECT_FALSE(guardEnds(guard, Continuation::TitleScreen, Continuation::ListingWriter, unknown,
                           typed(1)));
    // The pass now returns to its own start, but the remembered one began at the title and failed
    // with another code, so neither rule applies yet.
    EXPECT_FALSE(guardEnds(guard, Continuation::ListingWriter, Continuation::ListingWriter,
                           ErrorCode::BadFileNameOrNumber, typed(1)));
    // Same starting point and still one key typed: this pass gained nothing over the last.
    EXPECT_TRUE(guardEnds(guard, Continuation::ListingWriter, Continuation::ListingWriter,
                          ErrorCode::BadFileNameOrNumber, typed(1)));
}

TEST(RepetitionGuard, ProgressBetweenFailuresKeepsTheRunGoing) {
    RepetitionGuard guard;
    const ErrorCode code = ErrorCode::InputPastEndOfFile;
    EXPECT_FALSE(
        guardEnds(guard, Continuation::TitleScreen, Continuation::TitleScreen, code, typed(1)));
    EXPECT_FALSE(
        guardEnds(guard, Continuation::TitleScreen, Continuation::TitleScreen, code, typed(5)));
    EXPECT_FALSE(
        guardEnds(guard, Continuation::TitleScreen, Continuation::TitleScreen, code, typed(9)));
    // 9 keys again after 9, where the earlier calls went from 1 to 5 to 9.
    EXPECT_TRUE(
        guardEnds(guard, Continuation::TitleScreen, Continuation::TitleScreen, code, typed(9)));
}

TEST(RepetitionGuard, AnotherPointIsNoRepetition) {
    RepetitionGuard guard;
    // Code and progress stay the same throughout; the verdict is false because next differs from
    // pass in each call.
    EXPECT_FALSE(guardEnds(guard, Continuation::ListingStage, Continuation::ListingWriter, unknown,
                           typed(3)));
    EXPECT_FALSE(guardEnds(guard, Continuation::ListingWriter, Continuation::ListingStage, unknown,
                           typed(3)));
    EXPECT_FALSE(guardEnds(guard, Continuation::ListingStage, Continuation::ListingWriter, unknown,
                           typed(3)));
}

// The writer over a list of the largest record count: every pass writes its lines and then
// reads past the last record at the same line.
TEST(RepetitionGuard, SameCodeAtTheSameListingRecordEndsThoughLinesWereWritten) {
    RepetitionGuard guard;
    EXPECT_FALSE(guardEnds(guard, Continuation::TitleScreen, Continuation::ListingWriter,
                           pastTheLastRecord, listedUpTo(44'739'218, 44'739'219)));
    // The lines doubled, so the progress rule is silent; the equal code and record 44,739,219 end
    // the run.
    EXPECT_TRUE(guardEnds(guard, Continuation::ListingWriter, Continuation::ListingWriter,
                          pastTheLastRecord, listedUpTo(2 * 44'739'218, 44'739'219)));
}

TEST(RepetitionGuard, AnotherRecordOrCodeOrNoRecordAtAllGoesOn) {
    struct Case {
        const char* name;
        ErrorCode code;
        std::uint64_t record;
    } cases[] = {{"another record", pastTheLastRecord, 7},
                 {"another code", ErrorCode::DeviceIoError, 5},
                 {"no record reached", pastTheLastRecord, 0}};
    for (const Case& c : cases) {
        RepetitionGuard guard;
        // With record 0 on both sides the two records are equal, which shows that 0 is excluded
        // from the match; the other cases start from record 5.
        const std::uint64_t firstRecord = c.record == 0 ? 0 : 5;
        EXPECT_FALSE(guardEnds(guard, Continuation::ListingWriter, Continuation::ListingWriter,
                               pastTheLastRecord, listedUpTo(10, firstRecord)))
            << c.name;
        // Lines rise from 10 to 20, so the progress rule cannot decide the outcome.
        EXPECT_FALSE(guardEnds(guard, Continuation::ListingWriter, Continuation::ListingWriter,
                               c.code, listedUpTo(20, c.record)))
            << c.name;
    }
}

}  // namespace

}  // namespace kelvora
