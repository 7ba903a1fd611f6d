// The mixer window at 1920 x 1080 on the desktop: the user turns the view-mode selector through
// the six modes (each mode's screen kept in the build tree), a state file dragged in from
// another program opens into the track of the strip it is dropped on, the strips show as they
// paint headless, and a Ctrl-drag across strips selects them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "../PresetRig.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "Units/gui/DIBmp.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
// Last: it brings Xlib's macros.
#include "Units/controls/tests/x11/DesktopKit.h"

namespace {

// Passes the form's request to load a dropped state on to the state files object, which it refers
// to but does not own.
class TStateDropLinks : public TFXFormLinks {
public:
    explicit TStateDropLinks(TFXTrackStateFiles& Files) : Files(Files) {}
    void LoadFXTrackState(int32_t Track, const std::u16string& FileName) override { Files.LoadFXTrackState(Track, FileName); }
    TFXTrackStateFiles& Files;
};

class MixerDesktop : public ::testing::Test {
protected:
    MixerDesktop() { Mixer.CreateFXTracks(); }

    // The window over the whole screen, shown on the server.
    bool ShowWindow()
    {
        // The form lives in the host, so Form is usable only after this has run. The result is
        // false if the window does not appear on the server within the pump's time.
        Host.emplace(TRect{0, 0, 1920, 1080});
        Form = &Host->Place<TFXForm>({0, 0, 1920, 1080}, nullptr, Mixer, Links);
        Form->Show();
        return x11test::PumpUntil(
            [&] { return X11Session()->Backend->Settle() && X11Session()->Backend->XWindowOf(Host->Form().Handle()); });
    }
    static x11test::TSession* X11Session()
    {
        std::string Failure;
        return x11test::Session(Failure);
    }
    // The strip's header, name and meter (nothing lies on them) on the screen, and painted alone.
    TRect StripTopOnScreen(int32_t Track)
    {
        TMixerTrackBtn& Strip = *Form->Controls(Track).BackBtn;
        const TPoint P = Strip.ClientToScreen({0, 0});
        // One row is added below MeterR.Bottom, and both the screen area and the painted copy take
        // their size from here, so they match pixel for pixel.
        return {P.X, P.Y, P.X + Strip.Width(), P.Y + Form->Controls(Track).MeterR.Bottom + 1};
    }
    std::unique_ptr<TDIB> StripTopPainted(int32_t Track)
    {
        TMixerTrackBtn& Strip = *Form->Controls(Track).BackBtn;
        // The strip is painted whole, as it would be on its own, and its top is cut out
        // afterwards.
        TDIB Whole(Strip.Width(), Strip.Height(), 32, true);
        Strip.SetPaintDIB(Whole, 0, 0);
        const TRect A = StripTopOnScreen(Track);
        auto Top = std::make_unique<TDIB>(A.Right - A.Left, A.Bottom - A.Top, 32, true);
        Whole.DrawPart(*Top, 0, 0, TRect{0, 0, Top->Width(), Top->Height()});
        return Top;
    }
    static std::string OnScreen(TControl& Control, TPoint At)
    {
        const TPoint P = Control.ClientToScreen(At);
        // Two numbers with a space between are what xdotool's mousemove takes.
        return std::to_string(P.X) + " " + std::to_string(P.Y);
    }

    // The order matters: each member below is built from those above it, and the host with its
    // form goes first on destruction, while the mixer and links it refers to still exist.
    TPresetRig Rig;
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Rig.Hosting, TrackLinks};
    TFXTrackStateLinks StateLinks;
    TFXTrackStateFiles Files{Rig.Model, StateLinks};
    TStateDropLinks Links{Files};
    std::optional<TControlHost> Host;
    TFXForm* Form = nullptr;
};

TEST_F(MixerDesktop, TheSelectorsWheelTurnsThroughTheSixModes)
{
    VN_REQUIRE_X11("xdotool", "xwd", "convert");
    ASSERT_TRUE(ShowWindow());
    const std::string Shots = std::string(VN_BUILD_TREE) + "mixer_x11/";
    std::filesystem::create_directories(Shots);
    TQuickCombo& Combo = Form->FXViewModeSelect();
    const std::string Over = OnScreen(Combo, {Combo.Width() / 2, Combo.Height() / 2});
    for (int32_t Mode = 0; Mode < 6; ++Mode) {
        // Mode 0 is what the mixer starts in, so it needs no wheel turn.
        if (Mode > 0) {
            ASSERT_TRUE(x11test::PumpUntil([&] {
                // Button 5 is the wheel turning down. A notch is repeated only if the mode has not
                // changed after a second, as one sent before the window was ready may be lost.
                x11test::RunOnDisplay("xdotool mousemove " + Over + " click 5");
                return x11test::PumpUntil([&] { return Mixer.Options.FXViewMode == Mode; }, 1000);
            })) << Mode;
        }
        // The strips must have been laid out again for the new mode, not just the option changed.
        EXPECT_EQ(Form->Layout().StripWidth, Form->Controls(1).BackBtn->Width()) << Mode;
        EXPECT_EQ(Form->Controls(0).BackBtn->Caption(), Mode == 4 ? u"Master" : u"M");
        // The picture is taken from the server's screen, so the drawing has to arrive there first.
        x11test::PumpUntil([] { return X11Session()->Backend->Settle(); });
        x11test::RunOnDisplay("xwd -root -silent | convert xwd:- png:" + Shots + "mode" + std::to_string(Mode) + ".png");
        EXPECT_TRUE(std::filesystem::exists(Shots + "mode" + std::to_string(Mode) + ".png")) << Mode;
    }
}

TEST_F(MixerDesktop, AStateDraggedFromAnotherProgramOpensIntoTheStripsTrack)
{
    VN_REQUIRE_X11("xdotool");
    // The name is saved with the state, so finding it on track 9 later shows that the file was
    // loaded there.
    Mixer.Track(3).Name = u"Keys";
    const std::u16string State = Rig.File("keys.bst");
    ASSERT_EQ(Files.SaveFXTrackState(3, State), 0);
    ASSERT_TRUE(ShowWindow());
    x11test::TOtherProgram Peer({"/usr/bin/python3", VN_DRAG_PEER, "1500", "600", "300", "300", "file://" + Utf16ToUtf8(State)});
    // The drag needs the other program's window, so the test waits for its ready line.
    ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "ready"; })) << "the GTK 3 peer did not start";
    const std::string Target = OnScreen(*Form->Controls(9).BackBtn, {5, 60});
    // Our window answers the drag's moves while the pointer travels: it pumps meanwhile.
    EXPECT_TRUE(x11test::DragOutOfPeer("1600 700", "900 500", Target, [&] { return Mixer.Track(9).Name == u"Keys"; }));
    // The drop also makes the strip's track the current one.
    EXPECT_EQ(Mixer.CurrentFXTrack, 9);
}

TEST_F(MixerDesktop, StripsShowAsTheyPaintHeadless)
{
    VN_REQUIRE_X11("xwd", "convert");
    // Each of the four strips gets a different look: named and current, armed for recording,
    // switched off, and with a meter level.
    Mixer.Track(5).Name = u"Bass";
    Mixer.Track(6).RecEnabled = true;
    Mixer.Track(7).Enabled = false;
    for (auto& V : Mixer.Track(8).AudioMeter.BlockPH)
        V = 0.7f;
    ASSERT_TRUE(ShowWindow());
    Form->SetCurrentFXTrack(5, 0);
    // The tracks were changed directly, so the strips are brought up to date before the screen is
    // compared with a fresh painting.
    Form->UpdateMixerControls();
    for (int32_t T : {5, 6, 7, 8})
        EXPECT_TRUE(ShownAsHeadless(StripTopOnScreen(T), *StripTopPainted(T))) << T;
}

TEST_F(MixerDesktop, ACtrlDragAcrossStripsSelectsThem)
{
    VN_REQUIRE_X11("xdotool");
    ASSERT_TRUE(ShowWindow());
    TMixerTrackBtn& From = *Form->Controls(8).BackBtn;
    const int32_t NameY = (From.LabelR.Top + From.LabelR.Bottom) / 2, W = Form->Layout().StripWidth;
    // The end point is three strip widths to the right of the middle of strip 8, which is the
    // middle of strip 11.
    const std::string Start = OnScreen(From, {W / 2, NameY}), End = OnScreen(From, {W / 2 + 3 * W, NameY});
    // The command sleeps between its steps and blocks until it is done. It runs on its own thread
    // so that this one can keep handling the window's events during the drag.
    std::thread Drag([&] {
        x11test::RunOnDisplay("xdotool mousemove " + Start + " keydown ctrl mousedown 1 sleep 0.1 mousemove " + End +
                              " sleep 0.1 mouseup 1 keyup ctrl");
    });
    // An EXPECT rather than an ASSERT: returning before the join would destroy a running thread
    // object and end the program.
    EXPECT_TRUE(x11test::PumpUntil([&] { return Mixer.Track(11).Selected; }, 8000));
    Drag.join();
    x11test::PumpUntil([] { return X11Session()->Backend->Settle(); });
    // Both ends of the drag are included, and no track outside 8 to 11 may be selected.
    for (int32_t T = 0; T < FXTrackCount; ++T)
        EXPECT_EQ(Mixer.Track(T).Selected, T >= 8 && T <= 11) << T;
    // The current track is the one where the drag began, not where it ended.
    EXPECT_EQ(Mixer.CurrentFXTrack, 8);
}

} // namespace
