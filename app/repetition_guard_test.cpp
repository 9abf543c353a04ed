#include "app/repetition_guard.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

TEST(RepetitionGuard, EndsAfterTheSecondFruitlessPassOfTheSamePoint) {
    RepetitionGuard guard;
    // A failure in the stages sends the run to the writer, whose passes keep failing.
    EXPECT_FALSE(guard.shouldEnd(Continuation::TitleScreen, Continuation::ListingWriter, 1));
    EXPECT_FALSE(guard.shouldEnd(Continuation::ListingWriter, Continuation::ListingWriter, 1));
    EXPECT_TRUE(guard.shouldEnd(Continuation::ListingWriter, Continuation::ListingWriter, 1));
}

TEST(RepetitionGuard, ProgressBetweenFailuresKeepsTheRunGoing) {
    RepetitionGuard guard;
    EXPECT_FALSE(guard.shouldEnd(Continuation::TitleScreen, Continuation::TitleScreen, 1));
    EXPECT_FALSE(guard.shouldEnd(Continuation::TitleScreen, Continuation::TitleScreen, 5));
    EXPECT_FALSE(guard.shouldEnd(Continuation::TitleScreen, Continuation::TitleScreen, 9));
    EXPECT_TRUE(guard.shouldEnd(Continuation::TitleScreen, Continuation::TitleScreen, 9));
}

TEST(RepetitionGuard, AnotherPointIsNoRepetition) {
    RepetitionGuard guard;
    EXPECT_FALSE(guard.shouldEnd(Continuation::ListingStage, Continuation::ListingWriter, 3));
    EXPECT_FALSE(guard.shouldEnd(Continuation::ListingWriter, Continuation::ListingStage, 3));
    EXPECT_FALSE(guard.shouldEnd(Continuation::ListingStage, Continuation::ListingWriter, 3));
}

}  // namespace

}  // namespace kelvora
