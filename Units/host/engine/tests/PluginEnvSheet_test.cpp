// The plugin window's envelope sheet on the headless window core: what each target shows and
// binds, the wheels and boxes writing the channel's envelope, a running voice after the volume
// envelope is switched off, and the geometry of the two pictures.
#include "Units/host/engine/PluginEnvSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Units/audio/Envelope.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/host/engine/PluginEnvPictures.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/controls/QuickTabSelector.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "engine/app/ProjectState.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoicePool.h"

namespace {

// The program's settings window of a sampler channel, on its envelope sheet.
class EnvSheet : public ::testing::Test {
protected:
    // The steps build on each other: the channel gets its sampler type, ShowEditor then makes the
    // window, and only after that can EditorForm be cast and turned to the psIns sheet. Form and C
    // are borrowed pointers. The window stays in the channel's EditorForm, so Form is good only as
    // long as that window lives.
    EnvSheet()
    {
        C = &InsertChannel(Rig.E.Rack(), InsertAtEnd, false);
        C->SetType(ChanType_Sampler, true);
        C->ShowEditor(1);
        Form = dynamic_cast<TPluginForm*>(C->EditorForm.get());
        EXPECT_NE(Form, nullptr);
        Form->SetSheetIndex(psIns);
        Kit.Pump();
    }

    // An unknown name and a control of another type both end as a null cast, so either is reported
    // here with the name looked for. The name is narrowed character by character for the message,
    // which suits plain ASCII names.
    template <class T> T& Get(const std::u16string& Name)
    {
        T* Control = dynamic_cast<T*>(Form->EnvSheet().ControlByName(Name));
        EXPECT_NE(Control, nullptr) << std::string(Name.begin(), Name.end());
        return *Control;
    }
    TVectorWheel& Wheel(const std::u16string& Name) { return Get<TVectorWheel>(Name); }
    // Acts as a user's click in two steps: the state flips first and the handler is called by hand
    // after it, so a handler that reads Checked() sees the new value. What a toggle does depends
    // on what the box showed before, so the box has to match the envelope first.
    void Toggle(const std::u16string& Name)
    {
        auto& Box = Get<TQuickCheckBox>(Name);
        Box.SetChecked(!Box.Checked());
        Box.OnClick(Box);
    }
    // Gives the channel's own envelope by reference. A test that writes through it goes past the
    // sheet, so the controls keep their old values until a refresh or a change of target.
    TEnvelope& Env(int32_t Target) { return C->WAVSample->Envelopes.Env[Target]; }

    // Members are built in this order and destroyed in reverse, so the kit is there before the
    // engine rig and outlives it along with the windows of the rig's channels.
    TControlKit Kit;
    TEngineRig Rig;
    TPublicChannel* C = nullptr;
    TPluginForm* Form = nullptr;
};

TEST_F(EnvSheet, EachTargetShowsItsPanelsAndRanges)
{
    TPluginEnvSheet& Sheet = Form->EnvSheet();
    EXPECT_EQ(Form->EnvTargetNum, 1) << "starts on volume";
    // AmountMax stands for both ends of a range, since the lower end is checked as its negative:
    // 2400 means -2400 to 2400.
    struct TCase {
        int32_t Target;
        bool EnvPanel, Amount;
        int32_t AmountMax, MoveSpeed, ReleaseTensionDefault;
    };
    // Target 0 has an amount but no envelope panel, and target 1 has the panel but no amount
    // wheel. One sheet runs through the cases in turn, so values must also be put back: the
    // release tension default goes to -101 for target 1 and has to return to 0 for target 2.
    for (const TCase& Case : {TCase{0, false, true, 64, 8, 0}, TCase{1, true, false, 128, 16, -101},
                              TCase{2, true, true, 128, 16, 0}, TCase{3, true, true, 128, 16, 0},
                              TCase{4, true, true, 2400, 64, 0}}) {
        Sheet.SetTarget(Case.Target);
        EXPECT_EQ(Form->EnvTargetNum, Case.Target) << "the parameter menu reads it";
        EXPECT_EQ(Sheet.EnvPanel().Visible(), Case.EnvPanel) << Case.Target;
        EXPECT_EQ(Wheel(u"EnvMAWheel").Visible(), Case.Amount) << Case.Target;
        // Both wheels share one range and speed. EnvMAWheel is checked even for target 1, where it
        // is hidden, so its range has to follow the target regardless of visibility.
        for (const char16_t* Name : {u"EnvMAWheel", u"LFOAmtWheel"}) {
            EXPECT_EQ(Wheel(Name).Max(), Case.AmountMax) << Case.Target;
            EXPECT_EQ(Wheel(Name).Min(), -Case.AmountMax) << Case.Target;
            EXPECT_EQ(Wheel(Name).MoveSpeed(), Case.MoveSpeed) << Case.Target;
        }
        EXPECT_EQ(Wheel(u"EnvRTWheel").DefaultValue(), Case.ReleaseTensionDefault) << Case.Target;
        EXPECT_TRUE(Wheel(u"EnvRTWheel").PauseStepList().empty());
    }
}

TEST_F(EnvSheet, WheelsWriteTheCurrentTargetsEnvelope)
{
    TPluginEnvSheet& Sheet = Form->EnvSheet();
    Sheet.SetTarget(2);
    // Switched off directly in the envelope and then shown by Refresh. The assertion on the box
    // makes sure the later change to checked really comes from the attack wheel.
    Env(2).Enabled = false;
    Sheet.Refresh();
    ASSERT_FALSE(Get<TQuickCheckBox>(u"UseEnvBox").Checked());
    Wheel(u"LFOSWheel").UpdateValue(40000, true);
    EXPECT_EQ(Env(2).LFOSpeed, 40000);
    EXPECT_FALSE(Env(2).Enabled) << "an LFO wheel leaves the envelope off";
    Wheel(u"EnvAWheel").UpdateValue(30000, true);
    EXPECT_EQ(Env(2).Attack, 30000);
    EXPECT_TRUE(Env(2).Enabled) << "the attack wheel switches it on";
    EXPECT_TRUE(Get<TQuickCheckBox>(u"UseEnvBox").Checked());
    // Compares two targets that were not shown with each other. They start with equal attacks, so
    // a write that landed on one of them would make them differ.
    EXPECT_EQ(Env(1).Attack, Env(3).Attack) << "other targets untouched";

    // An outside change shows on the wheel of the target shown.
    Form->RefreshEventControl(4101 + 2 * 256, 12345);
    // The event number holds the target in steps of 256, here 2 * 256 for the target on show, so
    // the value goes straight to a visible wheel.
    EXPECT_EQ(Wheel(u"EnvDWheel").Value(), 12345);
    Sheet.SetTarget(4);
    // -2400 is the lowest amount of target 4's range. Under the range of 128 that targets 1 to 3
    // use it would not fit, so this also shows that the range changed before the write.
    Wheel(u"EnvMAWheel").UpdateValue(-2400, true);
    EXPECT_EQ(Env(4).ModAmt, -2400);
}

// The channel's refresh shows the envelope of the target the sheet shows on its wheels, boxes
// and shape cells, writing nothing back.
TEST_F(EnvSheet, TheChannelsRefreshShowsTheShownTargetsEnvelope)
{
    Form->EnvSheet().SetTarget(3);
    TEnvelope& E = Env(3);
    // The values go into the envelope behind the sheet's back, so the wheels can show them only
    // through UpdateEnvControls. The flags leave out EF_EnvTempoBased on purpose: one box must
    // come out clear while the two LFO boxes come out checked.
    E.Attack = 30000;
    E.LFOSpeed = 5000;
    E.Tension[2] = -40;
    E.Enabled = false;
    E.Flags = EF_LFOTempoBased | EF_LFOGlobal;
    E.LFOShape = 2;
    // A marker in a target that is not shown. It must still be 777 after the refresh.
    Env(2).Attack = 777;
    // Cleared after the preparation and right before the refresh, so a changed mark found at the
    // end comes from the refresh itself.
    Rig.E.Project().SetProjectChanged(0);
    C->UpdateEnvControls();
    EXPECT_EQ(Wheel(u"EnvAWheel").Value(), 30000);
    EXPECT_EQ(Wheel(u"LFOSWheel").Value(), 5000);
    EXPECT_EQ(Wheel(u"EnvRTWheel").Value(), -40);
    EXPECT_FALSE(Get<TQuickCheckBox>(u"UseEnvBox").Checked());
    EXPECT_FALSE(Get<TQuickCheckBox>(u"EnvTempoBox").Checked());
    EXPECT_TRUE(Get<TQuickCheckBox>(u"LFOTempoBox").Checked());
    EXPECT_TRUE(Get<TQuickCheckBox>(u"LFOGlobalBox").Checked());
    EXPECT_EQ(Get<TSelector>(u"LFOShapeSelect").Value(), 2);
    // Setting a box or wheel could run its handler and write the shown value back. Unchanged flags
    // and a clear project mark together rule that out.
    EXPECT_EQ(E.Flags, EF_LFOTempoBased | EF_LFOGlobal);
    EXPECT_EQ(Env(2).Attack, 777);
    EXPECT_EQ(Rig.E.Project().ProjectChanged(), 0) << "a refresh is no edit";
}

TEST_F(EnvSheet, BoxesAndShapeWriteTheFlagsKeepingTheOthers)
{
    Form->EnvSheet().SetTarget(3);
    // Two flags that none of the boxes toggled below stands for. They must survive each write, so
    // a handler may change only its own bit and not rebuild the whole set.
    Env(3).Flags = EF_Volume | EF_LogDecay;
    // Brings the boxes in line with the flags just written. Toggle flips what a box shows, so a
    // stale box would turn the first click into the opposite change.
    Form->EnvSheet().Refresh();
    Toggle(u"EnvTempoBox");
    Toggle(u"LFOGlobalBox");
    EXPECT_EQ(Env(3).Flags, EF_Volume | EF_LogDecay | EF_EnvTempoBased | EF_LFOGlobal);
    // The second pair clears EF_EnvTempoBased and adds EF_LFOTempoBased, while EF_LFOGlobal stays
    // from the first pair. That covers setting, clearing and leaving alone.
    Toggle(u"EnvTempoBox");
    Toggle(u"LFOTempoBox");
    EXPECT_EQ(Env(3).Flags, EF_Volume | EF_LogDecay | EF_LFOTempoBased | EF_LFOGlobal);
    Get<TSelector>(u"LFOShapeSelect").UpdateValue(2, true);
    EXPECT_EQ(Env(3).LFOShape, 2);
    // LFOShapeT is derived from LFOShape and has to change with it. A selection that wrote the
    // number alone would leave the envelope on the former shape's table.
    EXPECT_EQ(Env(3).LFOShapeT, LFOShapeTables[2]) << "recomputed";
}

TEST_F(EnvSheet, SwitchingTheVolumeEnvelopeOffRestartsReleasedVoices)
{
    TVoicePool<TMixVoice>& Voices = *C->Hosting.Mix.Voices;
    TMixVoice& Released = *Voices.Activate();
    TMixVoice& Sustained = *Voices.Activate();
    TMixVoice& Other = *Voices.Activate();
    // The voices are taken from the pool without playing a note and tied to the channel by its
    // sample pointer. All start alike in release, then Sustained differs in its stage alone and
    // Other in its sample alone, so each shows one condition of the restart.
    for (TMixVoice* V : {&Released, &Sustained, &Other}) {
        V->WAVSample = C->WAVSample.get();
        V->EnvParams[etVolume].Mode = emRelease;
    }
    Sustained.EnvParams[etVolume].Mode = emSustain;
    Other.WAVSample = nullptr;
    // The envelope has to be on before the toggle, because the click must find a checked box in
    // order to switch it off.
    Env(1).Enabled = true;
    Form->EnvSheet().SetTarget(1);
    Toggle(u"UseEnvBox");
    EXPECT_FALSE(Env(1).Enabled);
    EXPECT_EQ(Released.EnvParams[etVolume].Mode, emPredelay);
    EXPECT_EQ(Sustained.EnvParams[etVolume].Mode, emSustain);
    EXPECT_EQ(Other.EnvParams[etVolume].Mode, emRelease) << "another channel's voice";
    // The voices hold a plain pointer to the channel's sample, so they leave the pool before the
    // fixture takes the channel down.
    Voices.DeactivateAll();
}

// The line runs through the stage ends at their levels; a bent attack leaves the straight line.
TEST(EnvPictures, TheEnvelopeLinePassesItsStageEnds)
{
    // A stage time of 100 means no length, and 65536 above it takes a third of the width. In 300
    // pixels the predelay is 25 wide, the attack 50, the hold 0 and the release 25. The decay
    // would be 100, but sustain at 64 of 128 halves it to 50.
    TEnvelope Env;
    Env.Predelay = 100 + 65536 / 4;
    Env.Attack = 100 + 65536 / 2;
    Env.Hold = 100;
    Env.Decay = 100 + 65536;
    Env.Release = 100 + 65536 / 4;
    Env.Sustain = 64;
    SetEnvelopeTension(Env.TensionParams[etAttack], 100);
    const TEnvelopeLine Line = EnvelopeLine(Env, 300, 60, 0.5);
    // The X values are running sums: 25, 75, 75, 125, 150. Y grows downwards from the top, so
    // level 0 is at 60, the peak at half scale is 60 - 30 = 30, and half sustain lies midway at
    // 45.
    const std::array<TPicturePoint, 5> Ends = {{{25, 60}, {75, 30}, {75, 30}, {125, 45}, {150, 60}}};
    for (size_t I = 0; I < Ends.size(); ++I) {
        EXPECT_DOUBLE_EQ(Line.Ends[I].X, Ends[I].X) << I;
        EXPECT_DOUBLE_EQ(Line.Ends[I].Y, Ends[I].Y) << I;
        EXPECT_TRUE(std::any_of(Line.Points.begin(), Line.Points.end(), [&](const TPicturePoint& P) {
            return P.X == Ends[I].X && P.Y == Ends[I].Y;
        })) << I;
    }
    // Equal X values are allowed, and needed: the attack and the hold both end at 75.
    EXPECT_TRUE(std::is_sorted(Line.Points.begin(), Line.Points.end(),
                               [](const TPicturePoint& A, const TPicturePoint& B) { return A.X < B.X; }));
    // X = 50 is halfway through the attack, which runs from (25, 60) to (75, 30). A straight line
    // would pass 45 there, so the tension must move the point by more than a pixel.
    const auto Middle = std::find_if(Line.Points.begin(), Line.Points.end(), [](const TPicturePoint& P) { return P.X == 50; });
    ASSERT_NE(Middle, Line.Points.end());
    EXPECT_GT(std::abs(Middle->Y - 45), 1) << "the attack bends";
}

// Each target draws in its own colour; the wheels take its darker shade, the chosen tab its
// colour; the current envelope's dots shrink while it is off.
TEST_F(EnvSheet, TheTargetsColourDrawsThePicturesAndTheWheels)
{
    TPluginEnvSheet& Sheet = Form->EnvSheet();
    std::vector<TColor> Colors;
    for (int32_t T = 0; T < EnvTargetCount; ++T) {
        Sheet.SetTarget(T);
        EXPECT_EQ(Wheel(u"EnvAWheel").Color(), Sheet.EnvShade()) << T;
        EXPECT_EQ(Get<TQuickTabSelector>(u"EnvTargetSelect").TextPressedColor(), Sheet.EnvColorT()) << T;
        // Looks among the colours of the earlier targets before adding this one, so a colour used
        // twice fails at its second target.
        EXPECT_TRUE(std::find(Colors.begin(), Colors.end(), Sheet.EnvColorT()) == Colors.end()) << T;
        Colors.push_back(Sheet.EnvColorT());
    }
    Sheet.SetTarget(1);
    const uint32_t Ink = OpaqueFromTColor(uint32_t(Sheet.EnvColorT()));
    // Renders the picture afresh on each call, so a change made directly in the envelope shows
    // without a refresh of the sheet. Only pixels of exactly the target's colour count, with the
    // top byte masked off on both sides. Blended edge pixels are left out.
    const auto InkPixels = [&] {
        std::unique_ptr<TDIB> Picture = Kit.Render(Sheet.EnvPicture());
        int32_t Count = 0;
        for (int32_t Y = 0; Y < Picture->Height(); ++Y)
            for (int32_t X = 0; X < Picture->Width(); ++X)
                Count += (*reinterpret_cast<const uint32_t*>(Picture->GetPixelP(X, Y)) & 0xFFFFFF) == (Ink & 0xFFFFFF);
        EXPECT_EQ(*reinterpret_cast<const uint32_t*>(Picture->GetPixelP(0, 0)) & 0xFFFFFF, 0x191F23u) << "the frame";
        return Count;
    };
    Env(1).Enabled = true;
    const int32_t On = InkPixels();
    // A lower bound for the switched-on picture. Without it the comparison below would say little
    // about a picture that is almost empty.
    EXPECT_GT(On, 10);
    Env(1).Enabled = false;
    EXPECT_LT(InkPixels(), On) << "smaller dots";
    // The LFO line in the target's colour, over the picture's middle.
    Env(1).LFOAmt = 128;
    std::unique_ptr<TDIB> LFO = Kit.Render(Sheet.LFOPicture());
    // The corner pixel is taken as the background, so the bounds cover whatever differs from it.
    EXPECT_NE(DrawnBounds(*LFO, *reinterpret_cast<const uint32_t*>(LFO->GetPixelP(0, 0))).Right, 0);
}

TEST(EnvPictures, StageEndsFollowTheTimes)
{
    TEnvelope Env;
    Env.Predelay = 100 + 65536 / 4;
    Env.Attack = 100 + 65536 / 2;
    Env.Hold = 100;
    Env.Decay = 100 + 65536;
    Env.Sustain = 64;
    // EnvX gives the running ends of the first four stages without building the line. They agree
    // with the X values of the line's own ends for the same times.
    const std::array<double, 4> X = EnvX(Env, 300);
    EXPECT_DOUBLE_EQ(X[0], 25);
    EXPECT_DOUBLE_EQ(X[1], 75);
    EXPECT_DOUBLE_EQ(X[2], 75);
    EXPECT_DOUBLE_EQ(X[3], 125) << "decay shortened by half at half sustain";
}

TEST_F(EnvSheet, AClickInAPictureDragsTheWheelOfItsZone)
{
    TPluginEnvSheet& Sheet = Form->EnvSheet();
    Sheet.SetTarget(2);
    TEnvelope& E = Env(2);
    // Equal times above 100 give each of the four stages some width, so the midpoints used below
    // fall inside their zones. Each takes about a fifteenth of the picture, which leaves plenty of
    // room to the right for the release.
    E.Predelay = E.Attack = E.Hold = E.Decay = 100 + 65536 / 5;
    E.Sustain = 0;
    TQuickPaintBox& Picture = Sheet.EnvPicture();
    const std::array<double, 4> X = EnvX(E, Picture.Width());
    struct TCase {
        double At;
        TMouseButton Button;
        const char16_t* Wheel;
    };
    // Two pixels past the decay's end, so the position is still in the release zone after it is
    // cut to a whole pixel.
    const double Release = X[3] + 2;
    // The left button takes the zone's time wheel, and the right or middle button its tension
    // wheel. The predelay and hold zones answer with their one time wheel for the other buttons
    // too.
    for (const TCase& Case : {TCase{X[0] / 2, TMouseButton::mbLeft, u"EnvPWheel"},
                              TCase{X[0] / 2, TMouseButton::mbRight, u"EnvPWheel"},
                              TCase{(X[0] + X[1]) / 2, TMouseButton::mbLeft, u"EnvAWheel"},
                              TCase{(X[0] + X[1]) / 2, TMouseButton::mbRight, u"EnvATWheel"},
                              TCase{(X[1] + X[2]) / 2, TMouseButton::mbMiddle, u"EnvHWheel"},
                              TCase{(X[2] + X[3]) / 2, TMouseButton::mbLeft, u"EnvDWheel"},
                              TCase{(X[2] + X[3]) / 2, TMouseButton::mbMiddle, u"EnvDTWheel"},
                              TCase{Release, TMouseButton::mbLeft, u"EnvRWheel"},
                              TCase{Release, TMouseButton::mbRight, u"EnvRTWheel"}}) {
        Picture.OnMouseDown(Picture, Case.Button, {}, int32_t(Case.At), 10);
        EXPECT_EQ(Sheet.DraggedWheel(), &Wheel(Case.Wheel)) << std::string(Case.Wheel, Case.Wheel + 9);
        Picture.OnMouseUp(Picture, Case.Button, {}, int32_t(Case.At), 10);
        EXPECT_EQ(Sheet.DraggedWheel(), nullptr);
    }
    const int32_t Attack = E.Attack;
    // X stays the same from press to move and only Y goes from 30 to 10, so the gain in attack
    // comes from the upward movement alone.
    Picture.OnMouseDown(Picture, TMouseButton::mbLeft, {}, int32_t((X[0] + X[1]) / 2), 30);
    Picture.OnMouseMove(Picture, {}, int32_t((X[0] + X[1]) / 2), 10);
    Picture.OnMouseUp(Picture, TMouseButton::mbLeft, {}, 0, 10);
    EXPECT_GT(E.Attack, Attack) << "dragging up raises the attack time";
    TQuickPaintBox& LFO = Sheet.LFOPicture();
    LFO.OnMouseDown(LFO, TMouseButton::mbLeft, {}, 5, 5);
    EXPECT_EQ(Sheet.DraggedWheel(), &Wheel(u"LFOAmtWheel"));
}

TEST(EnvPictures, TheLFOLineFollowsDelayFadeAndShape)
{
    TEnvelope Env;
    DefaultEnvelopeParams(Env);
    Env.LFOAmt = 64;
    // 100 is again a time of no length, so the LFO starts at once and at full depth.
    Env.LFOPredelay = 100;
    Env.LFOAttack = 100;
    const std::vector<TPicturePoint> Now = LFOPoints(Env, 2, 40, 30, 1.3333, 1);
    // 40 pixels in quarter steps make 160 intervals and so 161 points, both edges included. The
    // middle of the height of 30 is 15, and a smaller Y is higher up.
    ASSERT_EQ(Now.size(), 161u) << "quarter-pixel steps";
    EXPECT_EQ(Now[0].Y, 15);
    EXPECT_LT(Now[1].Y, 15) << "no delay: it oscillates from the left edge";

    // Expected points computed apart from the program by tests/data/lfo_points.py.
    Env.LFOPredelay = 612;
    Env.LFOAttack = 100 + 256 * 7;
    const std::vector<TPicturePoint> P = LFOPoints(Env, 2, 40, 30, 1.3333, 1);
    const TPicturePoint Expected[] = {{0, 15.0}, {0.25, 15.0}, {0.5, 15.0}, {0.75, 14.965310}, {1.25, 14.686370},
                                  {2.25, 13.306637}, {10, 7.859516}, {24.25, 18.880481}, {40, 15.759872}};
    for (const TPicturePoint& E : Expected) {
        // Four points to a pixel turn X into an index: 24.25 is point 97, and 40 is point 160, the
        // last one.
        const TPicturePoint& Got = P[size_t(E.X * 4)];
        EXPECT_DOUBLE_EQ(Got.X, E.X);
        EXPECT_NEAR(Got.Y, E.Y, 1e-4) << E.X;
    }
    // Point 4 is X = 1. At density 1 the line is flat through 0.5 and has left the middle by 0.75.
    // At density 2 the delay is twice as wide, so the line is still at 15 here.
    EXPECT_EQ(LFOPoints(Env, 2, 40, 30, 1.3333, 2)[4].Y, 15) << "the delay scales with the density";
}

} // namespace
