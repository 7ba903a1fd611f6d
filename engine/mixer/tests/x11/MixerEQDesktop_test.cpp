// The mixer window's EQ band view on the desktop: xdotool drags the middle band's handle
// right and up; its frequency and gain follow the pointer, the controls show them, and the
// server shows the view as the window composes it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../PresetRig.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixerTracks.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// The controls' values reach the table, as the main window's value handler does.
class TEQFormLinks : public TFXFormLinks {
public:
    // Keeps a reference to the table, so the mixer must outlive these links; the fixture declares
    // Mixer before Links for that.
    explicit TEQFormLinks(TMixerTracks& Mixer) : Mixer(Mixer) {}
    void FrontVolWheelChange(int32_t ID, int32_t Value) override { SetFXEventValue(Mixer, ID, Value); }
    TMixerTracks& Mixer;
};

class MixerEQDesktop : public ::testing::Test {
protected:
    MixerEQDesktop()
    {
        Mixer.CreateFXTracks();
        for (int32_t Band = 0; Band < 3; ++Band) {
            TFXEQBand& B = Mixer.Track(EQTrack).EQBandParams[Band];
            B.Level = 0;
            // Gives the bands 8000, 34000 and 60000, so their handles lie apart and the middle one
            // can be dragged without grabbing a neighbour.
            B.Freq = 8000 + 26000 * Band;
            B.BW = 30000;
            // B is a reference into the table, so the fields are already stored; this call then
            // passes the changed band on.
            Mixer.UpdateFXEQBand(EQTrack, Band);
        }
    }
    bool ShowWindow()
    {
        Host.emplace(TRect{0, 0, 1920, 1080});
        Form = &Host->Place<TFXForm>({0, 0, 1920, 1080}, nullptr, Mixer, Links);
        Form->Show();
        Form->SetCurrentFXTrack(EQTrack, 0);
        // The handles are placed as the view paints.
        return x11test::PumpUntil([&] {
            // The third handle's position tells that a paint has placed the handles; without that
            // wait the test could read a starting point that isn't set yet.
            return X11Session()->Backend->Settle() && X11Session()->Backend->XWindowOf(Host->Form().Handle()) &&
                   Form->BandHandleX()[2] > 0;
        });
    }
    static x11test::TSession* X11Session()
    {
        std::string Failure;
        return x11test::Session(Failure);
    }
    static std::string OnScreen(TControl& Control, TPoint At)
    {
        // Gives the point as "x y" in screen pixels, the form xdotool's mousemove takes, so the
        // strings can be joined straight into a command.
        const TPoint P = Control.ClientToScreen(At);
        return std::to_string(P.X) + " " + std::to_string(P.Y);
    }
    TRect ViewOnScreen()
    {
        TQuickPaintBox& View = Form->BandVisual();
        const TPoint P = View.ClientToScreen({0, 0});
        return {P.X, P.Y, P.X + View.Width(), P.Y + View.Height()};
    }

    static constexpr int32_t EQTrack = 4;
    TPresetRig Rig;
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Rig.Hosting, TrackLinks};
    TEQFormLinks Links{Mixer};
    // Declared after Mixer and Links, so it is destroyed before them, while what the form was
    // given still exists.
    std::optional<TControlHost> Host;
    TFXForm* Form = nullptr;
};

TEST_F(MixerEQDesktop, ABandDraggedByThePointerTakesItsFrequencyAndGain)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    ASSERT_TRUE(ShowWindow());
    TQuickPaintBox& View = Form->BandVisual();
    // The fixture leaves the band at level 0, which lies at half the view's height, so the press
    // lands on the handle.
    const TPoint From{int32_t(Form->BandHandleX()[1]), View.Height() / 2};
    const TPoint To{From.X + 20, View.Height() / 4};
    ASSERT_LT(To.X, View.Width());
    // The button stays down through an intermediate point, with pauses between, so the window sees
    // a press, two moves and a release rather than one jump.
    x11test::RunOnDisplay("xdotool mousemove " + OnScreen(View, From) + " mousedown 1 sleep 0.1 mousemove " +
                          OnScreen(View, {From.X + 10, From.Y - 10}) + " sleep 0.1 mousemove " + OnScreen(View, To) +
                          " sleep 0.1 mouseup 1");
    const TFXEQBand& B = Mixer.Track(EQTrack).EQBandParams[1];
    // The height maps linearly: 1800 at the top, 0 in the middle, -1800 at the bottom. In a view
    // 200 high, To.Y is 50 and the level (1 - 0.5) * 1800 = 900.
    const double Level = (1 - 2.0 * To.Y / View.Height()) * 1800;
    // B refers to the live band, so each turn of the wait reads the current level; the tolerance
    // of 1 allows for rounding.
    EXPECT_TRUE(x11test::PumpUntil([&] { return std::abs(B.Level - Level) <= 1; }, 4000)) << B.Level;
    // The view's table gives the frequency for a pixel column, so the stored value is converted
    // before the two are compared.
    EXPECT_NEAR(FXEQFrequency(B.Freq), Form->BandFreqTable()[size_t(To.X)], 1.0);
    EXPECT_EQ(Form->EQLevelSlider(1).Value(), B.Level);
    EXPECT_EQ(Mixer.Track(EQTrack).EQBandParams[0].Level, 0);
    EXPECT_EQ(Mixer.Track(EQTrack).EQBandParams[2].Level, 0);
    // The handle follows the band.
    EXPECT_TRUE(x11test::PumpUntil([&] { return std::abs(Form->BandHandleX()[1] - To.X) <= 1; }, 4000))
        << Form->BandHandleX()[1];
    EXPECT_LE(ScreenDifferenceOnceSettled(*X11Session(), ViewOnScreen()), 1);
}

} // namespace
