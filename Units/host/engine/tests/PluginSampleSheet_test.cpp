// The plugin window's sample sheet: its texts, the tempo that a stretch time implies for a
// sample made by an independent tool, and the options, loop boxes and stretch wheels on a
// sampler channel of the program's graph.
#include "Units/host/engine/PluginSampleSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_Selector.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/host/engine/PluginForm.h"
#include "Units/host/engine/PluginSampleScope.h"
#include "Units/host/engine/PluginSampleText.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/app/VisualUpdates.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/win/DragDrop.h"
#include "testing/ScopedOverride.h"

namespace {

// The path is widened character by character, which is correct for plain ASCII. The links compare
// file names with this exact string to recognize the channel's own sample.
const std::u16string BarFile = [] {
    const std::string S = VN_TEST_DATA "/bar.wav";
    return std::u16string(S.begin(), S.end());
}();

// Records what the sheet asks of the program. Most requests go into the one list Calls, so a test
// can check their order across different kinds; reloads and undo steps are kept apart because
// tests count or read them alone.
class TSampleSheetLinks : public TPluginFormLinks {
public:
    void ReloadChannelSample(TPublicChannel&) override { ++Reloads; }
    void SaveChannelUndo(TPublicChannel&, const std::u16string& Hint) override { UndoSteps.push_back(Hint); }
    void PreviewChannelSample(TPublicChannel&) override { Calls.push_back(u"preview"); }
    void StopChannelSamplePreview(TPublicChannel&) override { Calls.push_back(u"stop"); }
    void ReleaseChannelNote(TPublicChannel&, int32_t Note) override
    {
        const std::string N = std::to_string(Note);
        // The note is appended in decimal, so releasing note 60 reads "release 60". The digits are
        // ASCII and can be widened one by one.
        Calls.push_back(u"release " + std::u16string(N.begin(), N.end()));
    }
    void ReleaseChannelVoices(TPublicChannel&) override { Calls.push_back(u"voices"); }
    void PopupPluginSampleMenu(TDSPPlugin&, TPoint) override { Calls.push_back(u"sample menu"); }
    void SetRecentBrowserFile(const std::u16string& FileName) override { Calls.push_back(u"recent " + FileName); }
    void FindInBrowser(const std::u16string& FileName) override { Calls.push_back(u"find " + FileName); }
    void OpenSampleDialog(TPublicChannel&) override { Calls.push_back(u"open"); }
    std::vector<std::u16string> RecentSamples() override { return Recent; }
    bool IsChannelSample(TPublicChannel&, const std::u16string& FileName) override { return FileName == BarFile; }
    void LoadChannelSample(TPublicChannel&, const std::u16string& FileName, uint32_t Flags) override
    {
        // The flags are written as a single digit, which works for values from 0 to 9: flags of 3
        // end the entry with "3".
        Calls.push_back(u"load " + FileName + u" " + char16_t(u'0' + Flags));
    }
    // Filled by a test to set the list that the wheel steps through.
    std::vector<std::u16string> Recent;
    int32_t Reloads = 0;
    std::vector<std::u16string> UndoSteps, Calls;
};

// A window of ours that takes dropped files, keeps their names and sees how tall the plugin
// window was meanwhile.
class TFileCatcher : public IDropTarget {
public:
    explicit TFileCatcher(TPluginForm& Form) : Form(Form) {}
    HRESULT DragEnter(const TDragData&, DWORD, TPoint, DWORD& Effect) override
    {
        // Read as the drag enters, which is the moment when the plugin window should be folded;
        // after the drop it has its full height again.
        HeightMeanwhile = Form.Height();
        // Reduces the offered effects to copying. The comma then makes S_OK the returned value.
        return Effect &= DROPEFFECT_COPY, S_OK;
    }
    HRESULT DragOver(DWORD, TPoint, DWORD& Effect) override { return Effect &= DROPEFFECT_COPY, S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(const TDragData& Data, DWORD, TPoint, DWORD& Effect) override
    {
        Dropped = Data.Files;
        Effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    TPluginForm& Form;
    int32_t HeightMeanwhile = 0;
    std::vector<std::u16string> Dropped;
};

// Gives every test a sampler channel that has the test file loaded and is shown on the sample
// sheet. Tests change the channel or its sample directly, call UpdateControls to carry that into
// the controls, then work the controls and read the channel and the links.
class SampleSheet : public ::testing::Test {
protected:
    SampleSheet()
    {
        C = &InsertChannel(Rig.E.Rack(), InsertAtEnd, false);
        // The type is set before the file is loaded, and both before the window is bound, so the
        // sheet fills its controls from a finished channel.
        C->SetType(ChanType_Sampler, true);
        LoadChannelSample(Rig.E.SampleWork(), *C, BarFile, 0);
        Form = std::make_unique<TPluginForm>(nullptr, Links);
        Form->SetPlugin(C);
        Form->SetSheetIndex(psSmp);
        Form->Show();
        Kit.Pump();
    }
    ~SampleSheet() override { Form.reset(); }

    // Finds a control by name and checks its type with the cast; a failure prints the name asked
    // for.
    template <class T> T& Get(const std::u16string& Name)
    {
        T* Control = dynamic_cast<T*>(Form->SampleSheet().ControlByName(Name));
        EXPECT_NE(Control, nullptr) << std::string(Name.begin(), Name.end());
        return *Control;
    }
    // The window large enough for the pointer to reach the sheet's controls.
    TPluginSampleScope& ReachableScope()
    {
        // The size matters beyond reaching the controls: the drag test expects the height of 560
        // back after the window has been folded.
        Form->SetBounds(0, 0, 760, 560);
        Kit.Pump();
        return Get<TPluginSampleScope>(u"WAVScope");
    }
    void Click(const std::u16string& Name)
    {
        // Calls the handler directly and not through the mouse, so it also reaches a box that is
        // disabled. That is how tests check that the handler itself refuses the change.
        auto& Box = Get<TQuickCheckBox>(Name);
        Box.SetChecked(!Box.Checked());
        Box.OnClick(Box);
    }

    TControlKit Kit;
    TEngineRig Rig;
    TSampleSheetLinks Links;
    TPublicChannel* C = nullptr;
    std::unique_ptr<TPluginForm> Form;
};

TEST(SampleText, FileLineAndValueTexts)
{
    // The last dot gives way to a separator glyph and the folders are dropped, with either kind of
    // slash. An earlier dot belongs to the name, as in Loop.Beat.
    EXPECT_EQ(SampleFileLineText(u"/snd/kicks/Kick 1.wav"), u"Kick 1\uE5A0wav");
    EXPECT_EQ(SampleFileLineText(u"C:\\snd\\Loop.Beat.ogg"), u"Loop.Beat\uE5A0ogg");
    EXPECT_EQ(SampleFileLineText(u""), u"(нет) ");
    // A positive shift gets a plus sign, and 0 has neither a sign nor the plural.
    EXPECT_EQ(PitchShiftText(150), u"+150 cents");
    EXPECT_EQ(PitchShiftText(-1), u"-1 cents");
    EXPECT_EQ(PitchShiftText(0), u"0 cent");
    // The value counts hundredths of a percent, so 10000 is 100.00% and -125 is -1.25%.
    EXPECT_EQ(StretchMulText(10000), u"100.00%");
    EXPECT_EQ(StretchMulText(-125), u"-1.25%");
}

TEST_F(SampleSheet, TheStretchTimeGivesTheClipsTempo)
{
    const TChanWAVSample& S = *C->WAVSample;
    ASSERT_GT(S.Length, 0) << "the fixture loaded";
    const double Mix = C->Hosting.Mix.MainRenderer.SmpRate();
    struct TCase {
        int32_t Time;
        const char16_t* Text;
    };
    // Tempo grows in step with the time, 6.4 units for one BPM: 768 / 6.4 = 120. A time of 383
    // gives about 59.8, below the lower limit, and leaves the text empty; 1920 gives 300, above
    // the upper one, and is called unrealistic.
    for (const TCase& Case : {TCase{383, u""}, TCase{384, u"Original clip is 60 BPM"}, TCase{768, u"Original clip is 120 BPM"},
                              TCase{1536, u"Original clip is 240 BPM"}, TCase{1920, u"Unrealistic tempo"}})
        EXPECT_EQ(StretchTempoText(Case.Time, S.Length, S.FSmpRate, Mix), Case.Text) << Case.Time;
    EXPECT_EQ(StretchTempoText(768, 0, 44100, 44100), u"") << "a resampled length of 0";
    // 60 and 240 are the limits, both realistic: 88200 frames at 44100 Hz.
    EXPECT_EQ(StretchTempoText(384, 88200, 44100, 44100), u"Original clip is 60 BPM");
    // 88200 frames at 44100 Hz last 2 seconds. At 240 BPM that holds 8 beats, and 1536 / 8 is 192
    // units for a beat; at 60 BPM it holds 2 beats, which are the 384 above.
    EXPECT_EQ(StretchTempoText(1536, 88200, 44100, 44100), u"Original clip is 240 BPM");
}

TEST_F(SampleSheet, OptionsWriteAllFourFlagsAndReloadOnce)
{
    TChanWAVSample& S = *C->WAVSample;
    // The capabilities are set by hand, so the test does not depend on what the file offers.
    S.Capabilities = WC_KeepOnDisk | WC_Regions | WC_ACIDMarkers;
    S.KeepOnDisk = S.LoadRegions = S.LoadACIDMarkers = false;
    // Carries the cleared flags into the boxes. Without it the boxes could still show the state
    // after loading.
    Form->UpdateControls();
    Click(u"LoadRegionsBox");
    EXPECT_TRUE(S.LoadRegions);
    EXPECT_EQ(Links.Reloads, 1);
    // Changed behind the sheet's back on purpose, with no UpdateControls. The next click on
    // another box must overwrite it with what its own box shows.
    S.LoadACIDMarkers = true;  // the box still shows it off
    Click(u"KeepOnDiskBox");
    EXPECT_TRUE(S.KeepOnDisk);
    EXPECT_FALSE(S.LoadACIDMarkers) << "all four written from the boxes";
    EXPECT_EQ(Links.Reloads, 2);
    EXPECT_TRUE(Links.UndoSteps.empty()) << "options save no undo step";
}

TEST_F(SampleSheet, WithoutALoopRegionBothLoopBoxesLookDisabledAndTakeNoClick)
{
    TChanWAVSample& S = *C->WAVSample;
    S.ResetLoopRegion();
    S.Looped = false;
    Form->UpdateControls();
    EXPECT_FALSE(Get<TQuickCheckBox>(u"LoopBox").Enabled());
    EXPECT_FALSE(Get<TQuickCheckBox>(u"PingPongBox").Enabled());
    // Click bypasses the disabled look, so this proves that the handlers refuse by themselves when
    // there is no loop region.
    Click(u"LoopBox");
    Click(u"PingPongBox");
    EXPECT_FALSE(S.Looped);
    EXPECT_EQ(S.LoopType, LT_Normal);
    EXPECT_EQ(Links.Reloads, 0);

    // The end point is the index of the last frame, so this region covers the whole sample. The
    // boxes are enabled after the following update.
    S.SetLoopPoints(0, S.Length - 1);
    Form->UpdateControls();
    ASSERT_TRUE(Get<TQuickCheckBox>(u"LoopBox").Enabled());
    Click(u"LoopBox");
    EXPECT_TRUE(S.Looped);
    EXPECT_EQ(Links.Reloads, 0) << "the loop flag needs no reload";
    Click(u"PingPongBox");
    EXPECT_EQ(S.LoopType, LT_PingPong);
    // Unlike the loop flag, the ping-pong type has the sample loaded again, hence one reload after
    // both clicks.
    EXPECT_EQ(Links.Reloads, 1);
}

TEST_F(SampleSheet, ReleasingThePitchShiftWheelInMode0StoresMode5)
{
    auto& Mode = Get<TCustomSelector>(u"StretchModeSelect");
    // The second argument makes the selector report the change, so the mode reaches the channel,
    // as the next line confirms.
    Mode.UpdateValue(0, true);
    ASSERT_EQ(C->StretchMode, 0);
    auto& Pitch = Get<TCustomSelector>(u"PitchShiftWheel");
    Pitch.UpdateValue(300, true);
    // Setting a value does not include letting go of the wheel, so the release handler is called
    // by hand. It is the release that moves the channel from mode 0 to mode 5 and updates the mode
    // selector.
    Pitch.OnRelease(Pitch);
    EXPECT_EQ(C->PitchShift, 300);
    EXPECT_EQ(C->StretchMode, 5);
    EXPECT_EQ(Mode.Value(), 5);
    auto& Mul = Get<TCustomSelector>(u"StretchMulWheel");
    Mode.UpdateValue(0, true);
    Mul.UpdateValue(5000, true);
    Mul.OnRelease(Mul);
    EXPECT_EQ(C->StretchMode, 0) << "only the pitch-shift wheel's release";
    EXPECT_EQ(C->StretchMul, 5000);
    EXPECT_EQ(Links.UndoSteps.back(), u"|Stretch multiplier");
}

TEST_F(SampleSheet, EffectsWriteTheirFieldsAndACrossfadeSwitchesTheLoopOn)
{
    // A loop region must exist, because otherwise the loop box takes no change at all.
    C->WAVSample->SetLoopPoints(0, C->WAVSample->Length - 1);
    for (const bool Clip : {true, false}) {
        C->IsPLClip = Clip;
        C->WAVSample->Looped = false;
        Form->UpdateControls();
        ASSERT_FALSE(Get<TQuickCheckBox>(u"LoopBox").Checked());
        // The passes use different values so that the second one is a real change. For a playlist
        // clip the crossfade is stored and the loop stays off; for other samplers it also switches
        // the loop on.
        Get<TCustomSelector>(u"FXSmoothLoopWheel").UpdateValue(Clip ? 10 : 20, true);
        EXPECT_EQ(C->FXSmoothLoopValue, Clip ? 10 : 20);
        EXPECT_EQ(Get<TQuickCheckBox>(u"LoopBox").Checked(), !Clip) << Clip;
    }
    Click(u"ReverseSampleBox");
    EXPECT_TRUE(C->FXReverseSample);
    EXPECT_EQ(Links.UndoSteps.back(), u"|Reverse");
}

TEST_F(SampleSheet, TheScopeShowsTheSampleAndPreviewsItWhileTheButtonIsDown)
{
    auto& Scope = ReachableScope();
    EXPECT_EQ(Scope.WAVSample(), C->WAVSample.get());
    EXPECT_EQ(Scope.Hint, u"|^d" + C->WAVSample->GetDescription(0) + u", in RAM");
    EXPECT_TRUE(Scope.Enabled());
    TDIB Picture(200, 60, 32, false);
    Scope.PaintPicture(Picture, {0, 0, 200, 60});
    // The mask drops the top byte of the 32-bit pixel. What remains is red 0x19, green 0x1F and
    // blue 0x23, with blue in the lowest byte.
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(Picture.GetPixelP(0, 0)) & 0xFFFFFF, 0x191F23u) << "the frame";
    const TRect Lit = DrawnBounds(Picture, *reinterpret_cast<uint32_t*>(Picture.GetPixelP(100, 1)));
    EXPECT_GT(Lit.Right - Lit.Left, 150) << "the waveform spans the view";

    // The left button starts the preview when pressed and stops it when released. The right one
    // asks for the menu and must not preview, so three calls are expected from four events.
    Kit.MouseDown(Scope, {50, 40});
    Kit.MouseUp(Scope, {50, 40});
    Kit.MouseDown(Scope, {50, 40}, VK_RBUTTON);
    Kit.MouseUp(Scope, {50, 40}, VK_RBUTTON);
    EXPECT_EQ(Links.Calls, (std::vector<std::u16string>{u"preview", u"stop", u"sample menu"}));
    // The tag holds the channel as a plain number. It is cast to the base class first, because the
    // address of the base part may differ from that of the whole object.
    EXPECT_EQ(Scope.Tag, intptr_t(static_cast<TDSPPlugin*>(C)));

    C->WAVSample->FreeWAVP(true);
    Form->UpdateControls();
    EXPECT_FALSE(Scope.Enabled()) << "an empty sample looks disabled";
}

// The drag takes the located file to another window; the plugin window collapses meanwhile and
// comes back; a playing song lets the channel's voices go.
TEST_F(SampleSheet, DraggingOutOfTheScopeDropsTheSamplesFile)
{
    // The kit's fonts measure no real glyphs: no thumbnail follows the pointer, the drag cursors
    // are the arrow.
    const vntest::TScopedOverride<int32_t> NoThumbnail(FancyAnimationsLevel, 0);
    constexpr int32_t NoDropCursor = 53;
    // The cursor is replaced for this test and cleared again at its end; the screen is shared, so
    // the change would otherwise outlast it.
    Screen->SetCursors(NoDropCursor, Screen->Cursors(crArrow));
    TForm Target(Application);
    // Placed to the right of the plugin window, which ends at 760, and around the release point at
    // 1300, 200.
    Target.SetBounds(1200, 100, 300, 300);
    Target.Show();
    auto Catcher = std::make_shared<TFileCatcher>(*Form);
    ASSERT_EQ(RegisterDragDrop(Target.Handle(), Catcher), S_OK);
    auto& Scope = ReachableScope();
    // With the song playing, a drag also releases the channel's note and voices, which adds two of
    // the calls expected below.
    C->Hosting.Song.Playing = true;
    // The drag runs its own loop inside the mouse move that starts it, so its steps have to be
    // queued before the button goes down.
    HeadlessBackend()->ScriptDrag({{TDragStep::Move, {1300, 200}, MK_LBUTTON, 16}, {TDragStep::Release, {1300, 200}, 0, 16}});
    Kit.MouseDown(Scope, {50, 40});
    // Moving 20 pixels with the button held turns the press into a drag. The preview begun by the
    // press is stopped at that point, before the notes are released.
    Kit.MouseMove(Scope, {70, 40});
    Kit.MouseUp(Scope, {70, 40});
    // Lets time pass before the window's height is compared with its size before the drag.
    Kit.Step(1000);
    EXPECT_EQ(Catcher->Dropped, (std::vector<std::u16string>{LocateDataFile(C->WAVSample->SampleFileName)}));
    EXPECT_LT(Catcher->HeightMeanwhile, 100) << "collapsed to the caption";
    EXPECT_EQ(Form->Height(), 560);
    EXPECT_EQ(Links.Calls, (std::vector<std::u16string>{u"preview", u"stop", u"release 60", u"voices",
                                                        u"recent " + Catcher->Dropped.front()}));
    // The target's handle is needed for this, so it comes before Target is destroyed at the end of
    // the test.
    RevokeDragDrop(Target.Handle());
    Screen->SetCursors(NoDropCursor, 0);
}

TEST_F(SampleSheet, TheFileLineFindsOpensAndStepsThroughTheRecentSamples)
{
    auto& Open = Get<TQuickBtn>(u"OpenBtn");
    auto& Name = Get<TControl>(u"FileNameLabel");
    // Calls the control's wheel handler directly. A negative distance asks for the next file in
    // the list and a positive one for the previous.
    const auto Wheel = [&](TControl& Over, int32_t Delta) {
        bool Handled = false;
        Over.OnMouseWheel(Over, 0, Delta, {0, 0}, Handled);
    };
    Get<TQuickBtn>(u"FindInBrowserBtn").OnClick(Open);
    Open.OnClick(Open);
    Name.OnClick(Name);
    EXPECT_EQ(Links.Calls, (std::vector<std::u16string>{u"find " + BarFile, u"open", u"open"}));

    Links.Calls.clear();
    Links.Recent = {BarFile};
    Wheel(Open, -120);
    Links.Recent = {u"/snd/a.wav", u"/snd/b.wav"};
    Wheel(Open, -120);
    EXPECT_TRUE(Links.Calls.empty()) << "one entry, or a list without the channel's file";
    Links.Recent = {u"/snd/a.wav", BarFile, u"/snd/b.wav"};
    // The links record the load without doing it, so the channel keeps its file and both steps
    // start from the middle entry: down gives b.wav, up gives a.wav.
    Wheel(Open, -120);
    Wheel(Name, 120);
    EXPECT_EQ(Links.Calls, (std::vector<std::u16string>{u"load /snd/b.wav 3", u"load /snd/a.wav 3"}));
    Links.Calls.clear();
    Links.Recent = {BarFile, u"/snd/b.wav"};
    Wheel(Open, 120);
    EXPECT_TRUE(Links.Calls.empty()) << "nothing before the first";

    // Without a file name there is nothing to look for, so the browser button is disabled.
    C->WAVSample->SampleFileName.clear();
    Form->UpdateControls();
    EXPECT_FALSE(Get<TQuickBtn>(u"FindInBrowserBtn").Enabled());
}

TEST_F(SampleSheet, TheLoopPanelShowsForSamplersThatAreNoPlaylistClips)
{
    struct TCase {
        int32_t Kind;
        bool Clip, Shows;
    };
    for (const TCase& Case : {TCase{ChanType_Sampler, false, true}, TCase{ChanType_Sampler, true, false},
                              TCase{ChanType_AudioClip, false, false}}) {
        // Writes the fields directly and lets UpdateControls work out the visibility, so the
        // sample stays as it was. Being a sampler is not enough for the loop boxes: the second
        // case is one too, but also a clip.
        C->ChanType = Case.Kind;
        C->IsPLClip = Case.Clip;
        Form->UpdateControls();
        EXPECT_EQ(Get<TQuickCheckBox>(u"LoopBox").Visible(), Case.Shows) << Case.Kind << Case.Clip;
        EXPECT_EQ(Get<TQuickCheckBox>(u"PingPongBox").Visible(), Case.Shows) << Case.Kind << Case.Clip;
    }
}

// A drum-synth patch's wheels store a 256th of their value and have the file rendered again.
TEST_F(SampleSheet, TheDrumSynthPanelStoresItsParametersOnRelease)
{
    // The file type chooses which panel is visible: 3 shows the drum synth's and hides the
    // preset's, and 2 in the next test does the opposite.
    C->FileType = 3;
    C->DSParams.Noise = 0.5f;
    Form->UpdateControls();
    EXPECT_TRUE(Get<TControl>(u"DSToneWheel").Parent()->Visible());
    EXPECT_FALSE(Get<TControl>(u"SSTempoWheel").Parent()->Visible());
    // The stored 0.5 * 256 gives the wheel's 128, and the same factor is used on the way back: 640
    // / 256 = 2.5.
    EXPECT_EQ(Get<TCustomSelector>(u"DSNoiseWheel").Value(), 128);
    EXPECT_EQ(Get<TCustomSelector>(u"DSTimeWheel").Min(), 32);
    auto& Overtone = Get<TCustomSelector>(u"DSOvertoneWheel");
    Overtone.UpdateValue(640, true);
    EXPECT_EQ(Links.Reloads, 0) << "not while it moves";
    Overtone.OnRelease(Overtone);
    EXPECT_FLOAT_EQ(C->DSParams.Overtone, 2.5f);
    // The other parameters must keep their values when one wheel is released.
    EXPECT_FLOAT_EQ(C->DSParams.Tone, 1.0f);
    EXPECT_EQ(Links.Reloads, 1);
    EXPECT_EQ(Links.UndoSteps.back(), u"|Overtone");
}

TEST_F(SampleSheet, TheSynthPresetPanelStoresTempoAndRiff)
{
    C->FileType = 2;
    C->SSTempo = 100;
    // No bars means that the preset has no riff, and a stretch time other than 0 takes the tempo
    // out of the user's hands. Both controls therefore start disabled.
    C->SSnBars = 0;
    C->StretchTime = 768;
    Form->UpdateControls();
    EXPECT_FALSE(Get<TControl>(u"DSToneWheel").Parent()->Visible());
    auto& Tempo = Get<TCustomSelector>(u"SSTempoWheel");
    auto& Riff = Get<TQuickCheckBox>(u"SSRiffBox");
    EXPECT_TRUE(Tempo.Parent()->Visible());
    EXPECT_EQ(Tempo.Value(), 100);
    EXPECT_EQ(Tempo.DefaultValue(), int32_t(Round(C->Rack.Song.GetProjectTempo())));
    EXPECT_FALSE(Tempo.Enabled()) << "stretched to a time";
    EXPECT_FALSE(Riff.Enabled()) << "a preset without a riff";
    C->SSUseRiff = true;
    // The box is disabled but Click still runs its handler, which must leave the flag alone.
    Click(u"SSRiffBox");
    EXPECT_TRUE(C->SSUseRiff);

    C->SSnBars = 1;
    C->StretchTime = 0;
    Form->UpdateControls();
    ASSERT_TRUE(Riff.Enabled());
    Click(u"SSRiffBox");
    EXPECT_FALSE(C->SSUseRiff);
    Tempo.UpdateValue(150, true);
    Tempo.OnRelease(Tempo);
    EXPECT_EQ(C->SSTempo, 150);
    // One reload for the riff box and one for the tempo. The refused click above added neither a
    // reload nor an undo step.
    EXPECT_EQ(Links.Reloads, 2);
    EXPECT_EQ(Links.UndoSteps, (std::vector<std::u16string>{u"|Use riff", u"|Riff tempo"}));
}

TEST_F(SampleSheet, TheStretchTimeHintShowsTheTempoAndTheTimeAsASongPosition)
{
    const TRecordingGUIPosts* Posts = &Rig.E.VisualUpdates().Texts;
    auto& Time = Get<TCustomSelector>(u"StretchTimeWheel");
    Time.UpdateValue(768, true);
    ASSERT_FALSE(Posts->Hints.empty());
    // 768 units are one bar of four beats, so the end lies at the start of bar 2. The tempo is in
    // front of the position, separated by a caret.
    EXPECT_EQ(Posts->Hints.back(), u"^^Original clip is 120 BPM^2:01:00");
    Time.UpdateValue(300, true);
    // 300 lies below the limit of 384, so the tempo is left empty. A step has 48 units: 300 is six
    // steps and 12 units, which puts it in step 7 of bar 1, a quarter of the way in, shown as 06.
    EXPECT_EQ(Posts->Hints.back(), u"^^^1:07:06");
}

TEST_F(SampleSheet, ALoopedSampleMakesTheChannelCutItself)
{
    C->WAVSample->SetLoopPoints(0, C->WAVSample->Length - 1);
    C->WAVSample->Looped = false;
    // Starts from a channel that does not cut itself, so the numbers checked below must come from
    // the click.
    C->SetCutByItself(false);
    Form->UpdateControls();
    ASSERT_TRUE(Get<TQuickCheckBox>(u"LoopBox").Enabled());
    Click(u"LoopBox");
    ASSERT_TRUE(C->WAVSample->Looped);
    EXPECT_NE(C->CutNum, 0);
    // A channel cuts itself when the group it is cut by is the group it belongs to, so the two
    // numbers must be equal and not 0.
    EXPECT_EQ(C->CutByNum, C->CutNum);
}

// The built-in synth's sample shape without a sample asks for one.
TEST_F(SampleSheet, TheBassSynthsSampleShapeOpensASampleWhenThereIsNone)
{
    C->SetType(ChanType_KV720, true);
    // The sample is loaded after the change of type, so the first pass is sure to have one.
    LoadChannelSample(Rig.E.SampleWork(), *C, BarFile, 0);
    ASSERT_FALSE(C->WAVSample->IsEmpty());
    Form->UpdateControls();
    for (const bool HasSample : {true, false}) {
        // The second pass empties the sample and leaves everything else alone, so the request to
        // open a file depends on that.
        if (!HasSample)
            C->WAVSample->FreeWAVP(true);
        for (const char16_t* Name : {u"KV720_267", u"KV720_268"}) {
            auto& Shape = dynamic_cast<TCustomSelector&>(*Form->EnvSheet().ControlByName(Name));
            Links.Calls.clear();
            // Two values are set, yet a single request is expected without a sample: one of these
            // shapes needs a sample and the other does not.
            Shape.UpdateValue(3, true);
            Shape.UpdateValue(4, true);
            EXPECT_EQ(Links.Calls, HasSample ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"open"})
                << HasSample;
        }
    }
}

// The program's window reads the file again for an option.
TEST_F(SampleSheet, TheProgramsWindowReloadsTheSampleForAnOption)
{
    // The fixture's window is let go first, so the program's own window is the one bound to the
    // channel.
    Form.reset();
    C->ShowEditor(1);
    Kit.Pump();
    auto* F = dynamic_cast<TPluginForm*>(C->EditorForm.get());
    ASSERT_NE(F, nullptr);
    TChanWAVSample& S = *C->WAVSample;
    ASSERT_NE(S.WAVP, nullptr);
    const size_t Bytes = size_t(S.GetSize());
    const std::vector<uint8_t> Loaded(S.WAVP, S.WAVP + Bytes);
    // The data is overwritten after a copy was taken. If the original bytes are back after the
    // click, they were read from the file and not just left in place.
    std::fill(S.WAVP, S.WAVP + Bytes, uint8_t(0x55));
    const char16_t* Usable = nullptr;
    // Which options are enabled depends on what the file offers, so the test takes the first
    // usable one.
    for (const char16_t* Name : {u"LoadRegionsBox", u"ResampleBox", u"LoadACIDMarkersBox", u"KeepOnDiskBox"})
        if (!Usable && F->SampleSheet().ControlByName(Name)->Enabled())
            Usable = Name;
    ASSERT_NE(Usable, nullptr) << "a wave file offers an option";
    auto& Box = *dynamic_cast<TQuickCheckBox*>(F->SampleSheet().ControlByName(Usable));
    Box.SetChecked(!Box.Checked());
    Box.OnClick(Box);
    const TChanWAVSample& Now = *C->WAVSample;
    // If the chosen option is keeping the file on disk, there is no data in memory to compare, and
    // its absence is the proof of the reload.
    if (Now.KeepOnDisk)
        EXPECT_EQ(Now.WAVP, nullptr) << "read again, kept on disk";
    else
        EXPECT_EQ(std::vector<uint8_t>(Now.WAVP, Now.WAVP + size_t(Now.GetSize())), Loaded) << "read from the file again";
    F->Close();
    Kit.Pump();
}

} // namespace
