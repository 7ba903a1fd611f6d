/*
 * Checks how the knobs, the mixer track selector and the name button of a rack row are set up from
 * a channel and its surroundings. The front knobs take their meaning from the channel's type, and
 * UpdateFrontKnobs must run after a type change to renew them. The selector reports through
 * TStepSeqMainLinks, which a recorder replaces here. The name button takes its font from the panel
 * and its size from the layout when the row is made.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/QuickFont.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/RackRow.h"
#include "engine/channels/RackRowKnobs.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "engine/channels/tests/RackRowFixture.h"

namespace {

class RackRowKnobs : public TRackRowFixture {
protected:
    TVectorWheel& Pan = Kit.Place<TVectorWheel>({10, 10, 34, 34}, nullptr);
    TVectorWheel& Vol = Kit.Place<TVectorWheel>({40, 10, 64, 34}, nullptr);
};

// Pan and volume, or an automation clip's output range: defaults, detent and hints by kind.
TEST_F(RackRowKnobs, KnobsFollowTheChannelsKind)
{
    TPublicChannel& C = F.Chan(1);
    SetupFrontKnobs(Pan, Vol, C);
    EXPECT_EQ(Pan.Max(), 12800);
    EXPECT_EQ(Vol.Max(), 12800);
    EXPECT_EQ(Vol.MoveSpeed(), 800);
    EXPECT_EQ(Pan.MoveSpeed(), 800);
    EXPECT_EQ(Pan.Tag, 0x10000 + 1);
    EXPECT_EQ(Vol.Tag, 0x10000 + 0);
    EXPECT_EQ(Pan.DefaultValue(), 6400);
    // The pan knob's one detent sits at its centre, 12800 / 2 = 6400, which is also its default.
    EXPECT_EQ(Pan.PauseStepList(), std::vector<int32_t>{6400});
    EXPECT_EQ(Pan.Hint, u"|^b^aПанорамирование");
    EXPECT_EQ(Vol.DefaultValue(), 10000);
    // The trailing spaces belong to the expected text.
    EXPECT_EQ(Vol.Hint, u"|^b^aГромкость     ");

    // Changing the type leaves the knobs as they were; the update call below brings in the clip's
    // hints and defaults.
    C.SetType(ChanType_AutoClip, false);
    UpdateFrontKnobs(Pan, Vol, C);
    EXPECT_EQ(Pan.Hint, u"|^b^aOutput min level");
    // The defaults 0 and 12800 span the whole output range, and the centre detent has to go, as a
    // minimum level has no middle to stop at.
    EXPECT_EQ(Pan.DefaultValue(), 0);
    EXPECT_TRUE(Pan.PauseStepList().empty());
    EXPECT_EQ(Vol.Hint, u"|^b^aOutput max level");
    EXPECT_EQ(Vol.DefaultValue(), 12800);
}

// Records the two mixer requests in separate lists, so that choosing a track and opening the mixer
// can't be mistaken for each other.
struct TMixerTrackRecorder : TStepSeqMainLinks {
    void MakeMixerTrackCurrent(int32_t Track) override { Current.push_back(Track); }
    void ShowMixerAtTrack(int32_t Track) override { Shown.push_back(Track); }
    std::vector<int32_t> Current, Shown;
};

// The selector shows "---" for no track, hands a changed track to the mixer and shows the mixer
// at it on a double click.
TEST_F(RackRowKnobs, MixerTrackSelector)
{
    TVectorDigiWheel& W = Kit.Place<TVectorDigiWheel>({70, 10, 100, 30}, nullptr);
    TMixerTrackRecorder Main;
    std::vector<int32_t>& Current = Main.Current;
    SetupMixerTrackWheel(W, F.Chan(1), Main);
    // Placed at 30 by 20, the wheel is resized to 41 by 24 by its setup.
    EXPECT_EQ(W.Width(), 41);
    EXPECT_EQ(W.Height(), 24);
    EXPECT_EQ(W.Max(), 103);
    EXPECT_EQ(W.Tag, 0x10000 + 8);
    EXPECT_EQ(W.Hint, u"|^b^a^^(двойной-клик) ^Цель микшер канала");
    EXPECT_EQ(MixerTrackText(0), u"---");
    EXPECT_EQ(MixerTrackText(12), u"12");
    W.UpdateValue(5, true);
    EXPECT_EQ(Current, std::vector<int32_t>{5});
    // Two clicks at the same point make the double click; the mixer is shown once, at the track 5
    // set above.
    Kit.Click(W, {20, 12});
    Kit.Click(W, {20, 12});
    EXPECT_EQ(Main.Shown, std::vector<int32_t>{5});
}

// A row made on the rack's panel writes its name in the rack's font at 0.42 of the row height.
TEST_F(RackRowKnobs, TheNameButtonTakesTheRacksFontSizedToTheRow)
{
    TVectorPanel& Panel = Kit.Place<TVectorPanel>({0, 0, 400, 200}, nullptr);
    // Font name and row height must be set before the row is built, since its constructor is what
    // applies them.
    Panel.QuickFont().SetName("Test Sans");
    Layout.RowHeight = 50;
    TStepSeqMainLinks Main;
    TRackRow Row(Panel, F.Chan(0), Rack, SelectButtons, Main);
    // 50 * 0.42 = 21.
    EXPECT_FLOAT_EQ(Row.SetBtn->QuickFont().Height(), 21.0f);
    EXPECT_EQ(Row.SetBtn->QuickFont().Name(), "Test Sans");
}

} // namespace
