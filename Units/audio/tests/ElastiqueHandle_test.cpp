/*
 * Checks that a handle binds its named exports together or not at all: one unknown name makes Load
 * return an empty list, repeatedly, and a complete handle gives the same address again after
 * Unload.
 */
#include <gtest/gtest.h>

#include "Units/audio/ElastiqueHandle.h"
#include "platform/elastique/AufTakt.h"

TEST(ElastiqueHandle, AMissingExportLeavesNothingBoundAndIsAskedAgain)
{
    TElastiqueHandle Incomplete({"Auftakt_CreateInstance", "NoSuchExport"});
    EXPECT_TRUE(Incomplete.Load().empty());
    EXPECT_TRUE(Incomplete.Load().empty());

    TElastiqueHandle Tracker({"Auftakt_CreateInstance"});
    for (int Round = 0; Round < 2; Round++) {
        const auto Exports = Tracker.Load();
        ASSERT_EQ(Exports.size(), 1u);
        EXPECT_EQ(Exports[0], reinterpret_cast<void*>(&Auftakt_CreateInstance));
        Tracker.Unload();
    }
}
