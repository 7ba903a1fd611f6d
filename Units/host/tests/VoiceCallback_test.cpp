// A played note's callback object: its listeners, told in order, once each, and last of all
// that the voice is gone.
#include "Units/host/VoiceCallback.h"

#include <gtest/gtest.h>

#include <vector>

#include "Units/host/tests/VoiceCallbackKit.h"

using voicetest::TFixedVoice;
using voicetest::TLoggingListener;

TEST(VoiceCallback, AListenerAddedTwiceIsToldOnceAndInTheOrderAdded)
{
    std::vector<std::pair<int, int32_t>> Log;
    TLoggingListener First(1, Log), Second(2, Log);
    TVoiceParams Levels{};
    TFixedVoice Voice(&Levels);
    EXPECT_EQ(Voice.Levels, &Levels);
    EXPECT_EQ(Voice.AddListener(&First), 1);
    EXPECT_EQ(Voice.AddListener(&Second), 2);
    EXPECT_EQ(Voice.AddListener(&First), 2);
    Voice.NotifyListeners(5);
    EXPECT_EQ(Log, (std::vector<std::pair<int, int32_t>>{{1, 5}, {2, 5}}));
    EXPECT_EQ(Voice.GetHostMidiPitch(), 0);
}

TEST(VoiceCallback, RemovingAnUnknownListenerAnswersTheUnchangedCount)
{
    std::vector<std::pair<int, int32_t>> Log;
    TLoggingListener Listed(1, Log), Unknown(2, Log);
    TFixedVoice Voice(nullptr);
    Voice.AddListener(&Listed);
    EXPECT_EQ(Voice.RemoveListener(&Unknown, false), 1);
    EXPECT_EQ(Voice.RemoveListener(&Listed, false), 0);
    EXPECT_EQ(Voice.RemoveListener(&Listed, true), 0);
    Voice.NotifyListeners(1);
    EXPECT_TRUE(Log.empty());
}

TEST(VoiceCallback, TheVoiceGoingTellsReasonZeroAndAListenerMayLeaveThen)
{
    std::vector<std::pair<int, int32_t>> Log;
    TLoggingListener First(1, Log), Leaves(2, Log), After(3, Log);
    {
        TFixedVoice Voice(nullptr);
        Leaves.LeaveOnNotify = &Voice;
        Voice.AddListener(&First);
        Voice.AddListener(&Leaves);
        Voice.AddListener(&After);
        Voice.NotifyListeners(7);
        EXPECT_EQ(Voice.Listeners.size(), 2u);
        First.LeaveOnNotify = &Voice; // leaves when the voice goes, before the next one is told
    }
    // Every listed listener heard each notice once.
    EXPECT_EQ(Log, (std::vector<std::pair<int, int32_t>>{{1, 7}, {2, 7}, {3, 7}, {1, 0}, {3, 0}}));
}
