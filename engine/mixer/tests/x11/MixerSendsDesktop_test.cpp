// The mixer window's sends on the desktop: xdotool clicks a send button (the send and its cable
// appear), Ctrl+clicks another (only that send stays), drags a send knob (its level and its
// cable's opacity follow), and the server shows the cable box as the window composes it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../PresetRig.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// The table's routing hooks reach the window, and the knobs' values the table, as in the
// program.
class TSendsTrackLinks : public TMixerTrackLinks {
public:
    // Form is null until ShowWindow sets it, and the fixture's constructor already works on the
    // mixer before that, so both hooks must accept having no window.
    void RefreshMixerControls() override { if (Form) Form->RefreshMixerControls(); }
    void RepaintCables() override { if (Form) Form->RepaintCables(); }
    TFXForm* Form = nullptr;
};

class TSendsFormLinks : public TFXFormLinks {
public:
    explicit TSendsFormLinks(TMixerTracks& Mixer) : Mixer(Mixer) {}
    void FrontVolWheelChange(int32_t ID, int32_t Value) override { SetFXEventValue(Mixer, ID, Value); }
    TMixerTracks& Mixer;
};

class MixerSendsDesktop : public ::testing::Test {
protected:
    MixerSendsDesktop()
    {
        // The tracks must exist before ResetFXTracks can put them in their starting state.
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
    }
    bool ShowWindow()
    {
        Host.emplace(TRect{0, 0, 1920, 1080});
        Form = &Host->Place<TFXForm>({0, 0, 1920, 1080}, nullptr, Mixer, Links);
        // Set before the window is shown and the track selected, so routing changes from then on
        // reach the form.
        TrackLinks.Form = Form;
        Form->Show();
        // Selects track 5 as the source: the send buttons clicked on other strips then change
        // Track(5).RouteSends, which the test reads.
        Form->SetCurrentFXTrack(5, 0);
        return x11test::PumpUntil(
            [&] { return X11Session()->Backend->Settle() && X11Session()->Backend->XWindowOf(Host->Form().Handle()); });
    }
    static x11test::TSession* X11Session()
    {
        std::string Failure;
        return x11test::Session(Failure);
    }
    static std::string OnScreen(TControl& Control, TPoint At)
    {
        const TPoint P = Control.ClientToScreen(At);
        return std::to_string(P.X) + " " + std::to_string(P.Y);
    }
    std::string SendBtnCentre(int32_t Track)
    {
        TFXSendBtn& Btn = *Form->Controls(Track).SendBtn;
        return OnScreen(Btn, {Btn.Width() / 2, Btn.Height() / 2});
    }
    // Looks through the cable points kept by panel 1 for one that belongs to the track; an empty
    // list means no cable.
    bool HasCable(int32_t Track)
    {
        for (const TCablePoints& C : Form->TracksPanel(1).Points)
            if (C.TrackNum == Track)
                return true;
        return false;
    }
    TRect CableBoxOnScreen()
    {
        // The box is taken from the same panel whose points HasCable searches, so both checks
        // concern the same cables.
        TQuickPaintBox& Box = *Form->TracksPanel(1).CablesPanel;
        const TPoint P = Box.ClientToScreen({0, 0});
        return {P.X, P.Y, P.X + Box.Width(), P.Y + Box.Height()};
    }

    TPresetRig Rig;
    TSendsTrackLinks TrackLinks;
    TMixerTracks Mixer{Rig.Hosting, TrackLinks};
    TSendsFormLinks Links{Mixer};
    // Destroyed before Links, Mixer and TrackLinks, being declared after them, so the window goes
    // first.
    std::optional<TControlHost> Host;
    TFXForm* Form = nullptr;
};

TEST_F(MixerSendsDesktop, ClicksAndDragsChangeTheSendsTheCablesShow)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    ASSERT_TRUE(ShowWindow());
    x11test::RunOnDisplay("xdotool mousemove " + SendBtnCentre(9) + " click 1");
    // Waits for both the table's send and the window's cable, since the routing alone wouldn't
    // show that the repaint hook reached the form.
    EXPECT_TRUE(x11test::PumpUntil([&] { return Mixer.Track(5).RouteSends[9].Active && HasCable(9); }, 4000));
    EXPECT_LE(ScreenDifferenceOnceSettled(*X11Session(), CableBoxOnScreen()), 1);

    // Ctrl goes down before the click and up after it, with pauses so the click is seen with the
    // key held; releasing it in the same command keeps it out of the later drag.
    x11test::RunOnDisplay("xdotool mousemove " + SendBtnCentre(12) + " keydown ctrl sleep 0.2 click 1 sleep 0.2 keyup ctrl");
    EXPECT_TRUE(x11test::PumpUntil([&] { return Mixer.Track(5).RouteSends[12].Active; }, 4000));
    // Send 9 was switched on by the first click; send 0 is checked too, so that the Ctrl+click
    // must leave neither active.
    EXPECT_FALSE(Mixer.Track(5).RouteSends[9].Active || Mixer.Track(5).RouteSends[0].Active);
    // The wheel is a pointer and is dereferenced just below, so the test stops here if the strip
    // has none.
    ASSERT_NE(Form->Controls(12).SendWheel, nullptr);

    // Down to a lower level: the cable fades with it.
    TVectorWheel& Knob = *Form->Controls(12).SendWheel;
    const std::string At = OnScreen(Knob, {Knob.Width() / 2, Knob.Height() / 2});
    // Screen y grows downward, so adding 60 pulls the pointer down. Both points are worked out
    // before the command runs and don't depend on the drag.
    const std::string Lower = OnScreen(Knob, {Knob.Width() / 2, Knob.Height() / 2 + 60});
    x11test::RunOnDisplay("xdotool mousemove " + At + " mousedown 1 sleep 0.1 mousemove " + Lower + " sleep 0.1 mouseup 1");
    // Any level below unity ends the wait; the exact value isn't fixed, as the test only needs the
    // drag to have lowered it.
    EXPECT_TRUE(x11test::PumpUntil([&] { return Mixer.Track(5).RouteSends[12].Vol_I < FXUnityLevel; }, 4000));
    // The knob's value reaches the table through FrontVolWheelChange, so equality shows that the
    // event ID led to this very send.
    EXPECT_EQ(Knob.Value(), Mixer.Track(5).RouteSends[12].Vol_I);
    EXPECT_LT(CableAlpha(Knob.Value()), CableAlpha(FXUnityLevel));
    EXPECT_LE(ScreenDifferenceOnceSettled(*X11Session(), CableBoxOnScreen()), 1);
}

} // namespace
