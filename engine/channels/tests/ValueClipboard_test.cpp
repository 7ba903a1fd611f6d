/*
 * Checks that event values pass through the system clipboard and the typed-in prompt as normalised
 * numbers, scaled to the range of the target event, and that the internal clipboard drops its
 * contents when its kind changes. The rig supplies channels, recorded calls and the prompt's
 * answer.
 */
#include "EventValuesRig.h"
#include "Units/base/ClipboardTools.h"
#include "engine/channels/InternalClipboard.h"
#include "engine/channels/ValueClipboard.h"
#include "engine/mixer/FXEventIDs.h"

#include <gtest/gtest.h>

namespace {

TEST(ValueClipboard, CopyAndPasteTravelAsNormalisedNumbers)
{
    TEventValuesRig R;
    // Volume runs to 12800, so 6400 is copied as 0.5.
    R.Chan(0).IntLevels.Vol = 6400;
    CopyEventValue(R.Values, 0);
    std::u16string Text;
    ASSERT_TRUE(GetClipboardText(Text));
    EXPECT_EQ(Text, u"0.5");

    struct TCase {
        const char16_t* Pasted;
        int32_t ID, Expected;
    };
    const int32_t Pan = FXEventID(3, 0, FXItemPan), Vol = (1 << 16) + CI_Vol;
    // Pan runs from -6400 to 6400, which puts 50% at 0. Negative input is limited to 0, the bottom
    // of the range. A bare 2 means 2%, and 0.02 of 12800 is 256. The pan for 7 is computed with
    // the same scaling functions so that rounding agrees.
    const TCase Cases[] = {
        {u"50%", Pan, 0},
        {u"-0.3", Pan, -6400},
        {u"2", Vol, 256},   // above 1: a percentage
        {u"1/4", Vol, 3200},
        {u"7", Pan, ScaleNormValue(NormalisedFromNumber(0.07), -6400, 6400)},
    };
    for (const TCase& K : Cases) {
        SetClipboardText(K.Pasted);
        EXPECT_TRUE(PasteEventValue(R.Values, K.ID));
        // EV_Read makes this a query; the 0 is not written.
        EXPECT_EQ(R.Values.SetEventValue(K.ID, 0, EV_Read), K.Expected) << TRecordingEventValueLinks::U8(K.Pasted);
    }
    // A pasted value is a tweak: it becomes the last tweaked and marks the project modified.
    EXPECT_EQ(R.Values.LastTweakedID, Pan);
    EXPECT_GT(R.SongRig.Posts.ProjectChangedCount, 0);

    // Text that is not a number is refused.
    SetClipboardText(u"loud");
    EXPECT_FALSE(PasteEventValue(R.Values, Vol));
}

// The prompt shows the current value, 3200 of 12800, as 0.25, and 75% becomes 9600. A null answer
// stands for a cancelled prompt and must leave the value alone.
TEST(ValueClipboard, TypedValue)
{
    TEventValuesRig R;
    const int32_t Vol = (2 << 16) + CI_Vol;
    R.Chan(2).IntLevels.Vol = 3200;
    const std::u16string Answer = u"75%";
    R.ValueLinks.Answer = &Answer;
    EXPECT_TRUE(TypeInEventValue(R.Values, Vol));
    EXPECT_EQ(R.ValueLinks.Calls.front(), "EditName Value for Channel volume [0.25]");
    EXPECT_EQ(R.Chan(2).IntLevels.Vol, 9600);
    R.ValueLinks.Answer = nullptr;
    EXPECT_FALSE(TypeInEventValue(R.Values, Vol));
    EXPECT_EQ(R.Chan(2).IntLevels.Vol, 9600);
}

TEST(InternalClipboard, KindEmptiesItAndTheScanReachesItsPlaylistEvents)
{
    TEventValuesRig R;
    TInternalClipboard& Clip = R.SongRig.Song.Clipboard;
    Clip.StepLines.resize(2);
    Clip.CtrlEvents.AddEvent(0, 5, 1);
    Clip.NoteEvents.AddEvent(0, 5, 1);
    Clip.PLEvents.AddEvent(0, (1 << 16), 0);
    Clip.PLEvents.AddEvent(10, (2 << 16), 0);
    Clip.Stream.Write("ab", 2);

    // The range covers the IDs of channel 1 only, so the event with ID 2 << 16 survives.
    R.SongRig.Song.Scan.DeleteEventIDsEverywhere(1 << 16, (1 << 16) + 0xFFFF);
    ASSERT_EQ(Clip.PLEvents.Count(), 1);
    EXPECT_EQ(Clip.PLEvents.PLEvent(0).ID, 2 << 16);

    // Changing the kind has to empty all the stores, or data of the old kind could be pasted as
    // the new one.
    Clip.SetClipboardKind(7);
    EXPECT_EQ(Clip.Kind, 7);
    EXPECT_TRUE(Clip.StepLines.empty());
    EXPECT_EQ(Clip.CtrlEvents.Count() + Clip.NoteEvents.Count() + Clip.PLEvents.Count(), 0);
    EXPECT_EQ(Clip.Stream.GetSize(), 0);
}

} // namespace
