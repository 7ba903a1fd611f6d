// The render dialog opened as its openers open it, on the engine's graph over the demo project:
// its summary, its greyed controls, its kept options, and renders started, watched, cancelled
// and sent to the background through it.
#include "engine/app/tests/RenderDialogRig.h"

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

bool EndsWith(const std::u16string& S, const std::u16string& End)
{
    // The size check comes first: with an S shorter than End the subtraction would wrap round and
    // compare would throw.
    return S.size() >= End.size() && S.compare(S.size() - End.size(), End.size(), End) == 0;
}


// Each case picks a range in ticks and a file type, changes options if it needs to, then looks for
// its text anywhere in the summary label. Sizes are rounded up to whole Kb: 22050000 / 1024 is
// 21533.2, shown as 21534.
TEST(RenderDialog, SummaryShowsBarsTimeAndDiskSpaceOfTheChosenFormats)
{
    struct TCase {
        const char* Name;
        // A bar is 384 ticks and a started bar counts whole: 385 ticks show 2 bars, and 28000 /
        // 384 = 72.9 shows 73.
        int32_t Ticks;
        const char* File;
        std::function<void(TRenderDialogRig&, TWAVRenderForm&)> Choose;
        std::u16string Shown;
    };
    const auto None = [](TRenderDialogRig&, TWAVRenderForm&) {};
    // 125 s is 28000 ticks at 140 BPM: 5512500 frames, 22050000 bytes of 16-bit stereo.
    const TCase Cases[] = {
        {"one bar", 384, "Song.wav", None, u"Length: 1 bar\t\t"},
        {"a tick into the second bar", 385, "Song.wav", None, u"Length: 2 bars\t\t"},
        {"minutes and two-digit seconds", 28000, "Song.wav", None,
         u"Length: 73 bars\t\tTotal time: 2'05''\t\tDisk space: 21534Kb"},
        {"every mixer track", 28000, "Song.wav", [](TRenderDialogRig& R, TWAVRenderForm& F) { R.Tick(*F.BatchBox); },
         u"Disk space: 2260987Kb"},
        {"every mixer track at 24 bits", 28000, "Song.wav",
         [](TRenderDialogRig& R, TWAVRenderForm& F) {
             // The expected size is 105 times that of one file. At 16 bits that makes 2315250000
             // bytes, already more than a signed 32-bit integer holds; at this depth the total
             // passes the unsigned range too, so the sum needs 64 bits.
             R.Tick(*F.BatchBox);
             F.WFBox->UpdateValue(1, true);
         },
         u"Disk space: 4521973Kb"},
        {"32-bit counts as 24-bit", 28000, "Song.wav", [](TRenderDialogRig&, TWAVRenderForm& F) { F.WFBox->UpdateValue(2, true); },
         u"Disk space: 43067Kb"},
        {"MP3 at 160 kbps alone", 28000, "Song.mp3", None, u"Disk space: 2442Kb"},
        {"FLAC counts nothing", 28000, "Song.flac", None, u"Disk space: 0Kb"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new rig for each case gives it an empty settings store; otherwise the options one case
        // changes could be loaded by the next.
        TRenderDialogRig Rig;
        // Set before the dialog is shown, so that its first summary already uses this range.
        Rig.Links.RangeTicks = C.Ticks;
        TWAVRenderForm& F = Rig.Shown(Rig.OpenSong(C.File));
        C.Choose(Rig, F);
        const std::u16string Info = F.InfoLabel->Caption();
        EXPECT_NE(Info.find(C.Shown), std::u16string::npos) << Utf16ToUtf8(Info);
        // The gauge counts in ticks, the same unit as the play range.
        EXPECT_EQ(F.RenderGauge->Max, C.Ticks);
    }
}

// The extension is matched without regard to case and shown in lower case. An unknown or absent
// one falls back to WAV, and the caption then shows .wav in its place: Song.aiff becomes Song.wav.
TEST(RenderDialog, TheFileTypeTicksItsFormatAndNamesTheCaption)
{
    const struct {
        const char* File;
        bool WAV, MP3, OGG, FLAC, MID;
        std::u16string CaptionEnd;
    } Cases[] = {
        {"Song.flac", false, false, false, true, false, u"Song.flac"},
        {"Song.FLAC", false, false, false, true, false, u"Song.flac"},
        {"Song.FlAc", false, false, false, true, false, u"Song.flac"},
        {"Song.mp3", false, true, false, false, false, u"Song.mp3"},
        {"Song.Ogg", false, false, true, false, false, u"Song.ogg"},
        {"Song.mid", false, false, false, false, true, u"Song.mid"},
        {"Song.aiff", true, false, false, false, false, u"Song.wav"},
        {"Song", true, false, false, false, false, u"Song.wav"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        TRenderDialogRig Rig;
        TWAVRenderForm& F = Rig.Shown(Rig.OpenSong(C.File));
        EXPECT_EQ(F.WAVBox->Checked(), C.WAV);
        EXPECT_EQ(F.MP3Box->Checked(), C.MP3);
        EXPECT_EQ(F.OGGBox->Checked(), C.OGG);
        EXPECT_EQ(F.FlacBox->Checked(), C.FLAC);
        EXPECT_EQ(F.MIDBox->Checked(), C.MID);
        EXPECT_EQ(F.Caption(), u"Рендеринг в  \uE409" + C.CaptionEnd);
    }
    // With several formats ticked, the caption keeps the first extension and appends the others
    // after slashes.
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Song.wav"));
    Rig.Tick(*F.MP3Box);
    Rig.Tick(*F.FlacBox);
    EXPECT_TRUE(EndsWith(F.Caption(), u"Song.wav/.mp3/.flac")) << Utf16ToUtf8(F.Caption());
}

TEST(RenderDialog, ControlsOfFormatsNotChosenShowGreyed)
{
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Song.wav"));
    // Returns one flag for each control, in the order given, so a failed comparison shows which
    // control is wrong.
    const auto Greyed = [](std::initializer_list<TQuickGraphicControl*> Controls) {
        std::vector<bool> G;
        for (TQuickGraphicControl* C : Controls)
            G.push_back(C->ShowDisabled());
        return G;
    };
    using V = std::vector<bool>;
    EXPECT_EQ(Greyed({F.WFBox, F.WFLabel}), V({false, false}));
    EXPECT_EQ(Greyed({F.MP3BitrateSlider, F.MP3BitrateLabel, F.MP3Label}), V({true, true, true}));
    EXPECT_EQ(Greyed({F.OggBitrateSlider, F.OggBitrateLabel, F.OggLabel}), V({true, true, true}));
    EXPECT_EQ(Greyed({F.FlacBitDepthBox, F.FlacBitDepthLabel, F.FlacCompressionSlider, F.FlacCompressionLevelLabel,
                      F.FlacLabel}),
              V({true, true, true, true, true}));
    EXPECT_FALSE(F.DitherBox->ShowDisabled()) << "16-bit output dithers";

    // Dithering depends on all the ticked formats together: 24-bit WAV alone greys the box, and
    // adding MP3 brings it back.
    F.WFBox->UpdateValue(1, true);
    EXPECT_TRUE(F.DitherBox->ShowDisabled()) << "24-bit output has nothing to dither";
    Rig.Tick(*F.MP3Box);
    EXPECT_FALSE(F.DitherBox->ShowDisabled()) << "the MP3 encoder takes 16-bit samples";
    EXPECT_EQ(Greyed({F.MP3BitrateSlider, F.MP3BitrateLabel, F.MP3Label}), V({false, false, false}));
    // Tick toggles: the WAV box was ticked by opening Song.wav, so this click clears it, and its
    // bit depth controls grey while those of FLAC wake up.
    Rig.Tick(*F.WAVBox);
    Rig.Tick(*F.FlacBox);
    EXPECT_EQ(Greyed({F.WFBox, F.WFLabel, F.FlacBitDepthBox, F.FlacCompressionSlider}), V({true, true, false, false}));
}

// The slider positions are indexes into tables of rates, not rates: MP3 position 13 stands for 320
// kbps and Ogg position 15 for 450. The options handed to the renderer carry the looked-up rate.
TEST(RenderDialog, SliderLabelsFollowTheBitRateTables)
{
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Song.mp3"));
    EXPECT_EQ(F.MP3BitrateLabel->Caption(), u"160kbps");
    EXPECT_EQ(F.FlacCompressionLevelLabel->Caption(), u"level 5");
    F.MP3BitrateSlider->UpdateValue(13, true);
    F.OggBitrateSlider->UpdateValue(15, true);
    F.FlacCompressionSlider->UpdateValue(8, true);
    EXPECT_EQ(F.MP3BitrateLabel->Caption(), u"320kbps");
    EXPECT_EQ(F.OggBitrateLabel->Caption(), u"450kbps");
    EXPECT_EQ(F.FlacCompressionLevelLabel->Caption(), u"level 8");
    const TRenderOptions O = F.RenderOptions();
    EXPECT_EQ(O.MP3BitRate, 320);
    EXPECT_EQ(O.OGGBitRate, 450);
    // Compression leaves the dialog as a fraction, so level 8 arrives as 1.0.
    EXPECT_FLOAT_EQ(O.FLACCompression, 1.0f);
}

TEST(RenderDialog, ModeBoxNamesTheSongOrItsSelectionAndSwitchesTheMode)
{
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong());
    EXPECT_EQ(F.ModeBox->Items().Strings(0), u"Вся песня");
    EXPECT_EQ(F.ModeBox->Value(), 0) << "the rig plays the song";
    // The rig's default of -1 means no selection. The dialog doesn't watch the playlist, so the
    // new start shows only after UpdateRenderInfo.
    Rig.Links.SelectionStart = 96;
    F.UpdateRenderInfo(false);
    EXPECT_EQ(F.ModeBox->Items().Strings(0), u"Song selection");

    // Entry 1 turns song mode off and entry 0 turns it on again, directly in the engine's song
    // state.
    F.ModeBox->UpdateValue(1, true);
    EXPECT_FALSE(Rig.Engine.E.Song().SongMode) << "the main window's switch follows";
    F.ModeBox->UpdateValue(0, true);
    EXPECT_TRUE(Rig.Engine.E.Song().SongMode);
}

TEST(RenderDialog, ShowingStopsTheTransportAndMakesTheMasterCurrent)
{
    TRenderDialogRig Rig;
    Rig.Engine.E.Mixer().CurrentFXTrack = 3;
    Rig.Shown(Rig.OpenSong());
    // The whole list is compared, so showing the dialog must stop the transport once and neither
    // minimise nor restore the application.
    EXPECT_EQ(Rig.Links.Calls, std::vector<std::string>{"Stop"});
    EXPECT_EQ(Rig.Engine.E.Mixer().CurrentFXTrack, 0);
}

// Every kept control away from its initial value, through the store and back.
void ChangeEveryKeptControl(TWAVRenderForm& F)
{
    F.TypeBox->SetCollapsed(true);
    F.FormatBox->SetCollapsed(true);
    F.QualityBox->SetCollapsed(false);
    F.MiscBox->SetCollapsed(false);
    F.AdBox->SetCollapsed(true);
    F.LMBox->UpdateValue(2, true);
    F.IPBox->UpdateValue(7, true);
    F.WFBox->UpdateValue(1, true);
    F.MP3BitrateSlider->UpdateValue(3, true);
    F.OggBitrateSlider->UpdateValue(14, true);
    F.FlacBitDepthBox->UpdateValue(1, true);
    F.FlacCompressionSlider->UpdateValue(2, true);
    // These boxes are flipped, not set, so the function gives ChangedValues only when it starts
    // from InitialValues; a second call would flip them back.
    for (TVectorCheckBox* B : {F.DitherBox, F.NoPolyBox, F.KV720HQBox, F.PlugHQBox, F.BatchBox, F.AcidBox,
                               F.SliceMarkersBox, F.LCBox})
        B->SetChecked(!B->Checked());
}

// The order here is the order of InitialValues and ChangedValues, and the test below picks entries
// by index: 3 is MiscBox, 6 is IPBox and 17 is AcidBox. A new control needs its place in all
// three.
std::vector<int32_t> KeptValues(TWAVRenderForm& F)
{
    return {F.TypeBox->Collapsed(),    F.FormatBox->Collapsed(),     F.QualityBox->Collapsed(),
            F.MiscBox->Collapsed(),    F.AdBox->Collapsed(),         F.LMBox->Value(),
            F.IPBox->Value(),          F.WFBox->Value(),             F.MP3BitrateSlider->Value(),
            F.OggBitrateSlider->Value(), F.FlacBitDepthBox->Value(), F.FlacCompressionSlider->Value(),
            F.DitherBox->Checked(),    F.NoPolyBox->Checked(),       F.KV720HQBox->Checked(),
            F.PlugHQBox->Checked(),    F.BatchBox->Checked(),        F.AcidBox->Checked(),
            F.SliceMarkersBox->Checked(), F.LCBox->Checked()};
}

const std::vector<int32_t> InitialValues{0, 0, 1, 1, 0, 1, 4, 0, 9, 9, 0, 5, 0, 1, 1, 1, 0, 1, 0, 1};
// Differs from InitialValues at every position, so an option that was not stored or not loaded
// shows up as a mismatch.
const std::vector<int32_t> ChangedValues{1, 1, 0, 0, 1, 2, 7, 1, 3, 14, 1, 2, 1, 0, 0, 0, 1, 0, 1, 0};

TEST(RenderDialog, TheTwentyOptionsAreKeptBetweenUses)
{
    TRenderDialogRig Rig;
    TWAVRenderForm& First = Rig.Shown(Rig.OpenSong());
    EXPECT_EQ(KeptValues(First), InitialValues) << "an empty store keeps the initial values";
    ChangeEveryKeptControl(First);
    // Asserted before closing: if a control had refused its new value, the comparisons after
    // reopening would say nothing about the store.
    ASSERT_EQ(KeptValues(First), ChangedValues);
    First.Close();
    // The form is freed by the message loop after Close, so the global pointer is null only once
    // the messages have been pumped.
    TControlKit::Pump();
    EXPECT_EQ(WAVRenderForm, nullptr) << "the dialog frees itself when it closes";
    // The fallback of -1 is no slider position, so 14 can only come from the store.
    EXPECT_EQ(Rig.Ini.ReadInteger(u"General\\WAVRenderForm", u"OggBitrateSlider", -1), 14);

    TWAVRenderForm& Second = Rig.Shown(Rig.OpenSong());
    EXPECT_EQ(KeptValues(Second), ChangedValues);
    Second.Close();
    TControlKit::Pump();

    // Values missing from the store leave the initial ones.
    Rig.Ini.DeleteKey(u"General\\WAVRenderForm", u"IPBox");
    // Three kinds of value are removed: a combo's choice, a panel's collapsed state and a check
    // box. Each has to fall back by itself while the other seventeen stay changed.
    Rig.Ini.DeleteKey(u"General\\WAVRenderForm", u"MiscBox");
    Rig.Ini.DeleteKey(u"General\\WAVRenderForm", u"AcidBox");
    TWAVRenderForm& Third = Rig.Shown(Rig.OpenSong());
    std::vector<int32_t> Expected = ChangedValues;
    Expected[3] = InitialValues[3];
    Expected[6] = InitialValues[6];
    Expected[17] = InitialValues[17];
    EXPECT_EQ(KeptValues(Third), Expected);
}

// The mixer's dialog stores its options in a section of its own, except that the WAV format
// follows the mixer's 32-bit recording option whatever the store says. Both directions are tried
// with a stored value that contradicts the option.
TEST(RenderDialog, MixerModeKeepsItsOwnOptionsAndFollowsThe32BitRecordingOption)
{
    TRenderDialogRig Rig;
    // Stored as 16-bit on purpose: the 2 read back below must come from Rec32Bit.
    Rig.Ini.WriteInteger(u"General\\WAVRenderForm (mixer)", u"WFBox", 0);
    Rig.Engine.E.Mixer().Options.Rec32Bit = true;
    // The two armed tracks are the ones the caption counts.
    Rig.Engine.E.Recording().ArmRecording(1, true, false);
    Rig.Engine.E.Recording().ArmRecording(2, true, false);
    TWAVRenderForm& F = Rig.Shown(Rig.OpenMixer());
    EXPECT_EQ(F.WFBox->Value(), 2);
    EXPECT_EQ(F.WFBox->Caption(), u"32-бит (float)");
    EXPECT_EQ(F.Caption(), u"Рендеринг 2 mixer tracks");
    EXPECT_TRUE(F.RenderFileName.empty());
    EXPECT_FALSE(F.MiscBox->Visible());
    EXPECT_FALSE(F.MP3Box->Visible());
    EXPECT_FALSE(F.FlacCompressionSlider->Visible());
    EXPECT_TRUE(F.RenderOptions().MixerRendering);
    F.LMBox->UpdateValue(0, true);
    F.Close();
    TControlKit::Pump();
    EXPECT_EQ(Rig.Ini.ReadInteger(u"General\\WAVRenderForm (mixer)", u"LMBox", -1), 0);
    // Here -1 means that the key was never written: the song mode section is still empty.
    EXPECT_EQ(Rig.Ini.ReadInteger(u"General\\WAVRenderForm", u"LMBox", -1), -1) << "song mode's own are untouched";

    Rig.Engine.E.Mixer().Options.Rec32Bit = false;
    Rig.Ini.WriteInteger(u"General\\WAVRenderForm (mixer)", u"WFBox", 2);
    TWAVRenderForm& Again = Rig.Shown(Rig.OpenMixer());
    EXPECT_EQ(Again.WFBox->Value(), 0);
    // The initial value is 1, so this 0 was kept from the first mixer dialog, even though the
    // format next to it was overridden.
    EXPECT_EQ(Again.LMBox->Value(), 0);
}

TEST(RenderDialog, StartRendersTheChosenFormatsWatchedOnTheGauge)
{
    VN_REQUIRE_TOOLS("sndfile-info", "flac");
    TRenderDialogRig Rig;
    // The caption check below relies on this length: it makes 40 bars of 384 ticks, 15360 in all.
    constexpr int32_t RangeTicks = 20 * demo::SongTicks;  // long enough for the clock to tick during it
    Rig.Links.RangeTicks = RangeTicks;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Song.wav"));
    Rig.Tick(*F.FlacBox);
    const int32_t Max = F.RenderGauge->Max;
    EXPECT_EQ(Max, RangeTicks);
    {
        // Holding the mix lock stops the render thread before its first block, so the dialog's
        // rendering layout can be checked without racing the end of the render.
        TPICriticalSectionLock Hold(Rig.Engine.E.Mix().MixLock);  // the render waits for its first block
        Rig.Press(*F.OkBtn);
        ASSERT_TRUE(Rig.Engine.E.Rendering());
        EXPECT_FALSE(F.OkBtn->Visible());
        EXPECT_TRUE(F.CancelBtn->Visible());
        EXPECT_TRUE(F.RenderGauge->Visible());
        EXPECT_TRUE(F.AdBox->Visible());
        EXPECT_TRUE(F.NoInternetLabel1->Visible());
        // Cancel takes the very place of the start button.
        EXPECT_EQ(F.CancelBtn->Left(), F.OkBtn->Left());
    }
    // A loaded machine can let the render run through while this thread waits: once it is under
    // way it is held for a clock tick, which sees the gauge part-way.
    const int32_t StartTick = Rig.Engine.E.Voices().MixTick;
    // Waits at most about five seconds for the mixer's tick to move, which shows that a block has
    // been rendered.
    for (int Try = 0; Try < 5000 && Rig.Engine.E.Voices().MixTick == StartTick; ++Try)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // The lock is free only between blocks, so the clock steps while the render stands still
        // part-way.
        TPICriticalSectionLock Hold(Rig.Engine.E.Mix().MixLock);
        Rig.Kit.Step(16);
    }

    const std::vector<int32_t> Values = Rig.RunToEnd();
    EXPECT_TRUE(std::is_sorted(Values.begin(), Values.end())) << "the gauge only moves on";
    ASSERT_GE(Rig.Links.Progress.size(), 2u) << "the clock ticked while rendering";
    // The last report is the (0, 0) that clears the task bar, so the one before it holds the final
    // progress; hence at least two are required above.
    const auto& Last = Rig.Links.Progress[Rig.Links.Progress.size() - 2];
    EXPECT_GT(Last.first, 0);
    EXPECT_LE(Last.first, Max + 2 * 384) << "the range and a tail at most";
    EXPECT_EQ(Last.second, Max);
    EXPECT_EQ(Rig.Links.Progress.back(), std::make_pair(0, 0)) << "the task bar is cleared at the end";
    const std::u16string Caption = Rig.Main.Caption();
    EXPECT_TRUE(Caption.starts_with(u"Rendering: ") && Caption.ends_with(u"/40")) << Utf16ToUtf8(Caption);  // 40 bars

    const std::string Info = vntest::ToolOutput("sndfile-info '" + Rig.Files.Path("Song.wav") + "'");
    EXPECT_NE(Info.find("Channels      : 2"), std::string::npos) << Info;
    // The word is echoed only if flac exits with success, so finding it means that the file
    // decoded and passed its own test.
    EXPECT_NE(vntest::ToolOutput("flac -t '" + Rig.Files.Path("Song.flac") + "' 2>&1 && echo passed").find("passed"),
              std::string::npos);
}

TEST(RenderDialog, RenderNowStartsAtOnceAndTheDialogClosesAfterTheRender)
{
    VN_REQUIRE_TOOLS("sndfile-info");
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.OpenSong("Now.wav");
    F.RenderNow = true;
    // The dialog is not shown beforehand, since RenderNow has to be set first. The modal loop runs
    // the render to its end by itself, so RunToEnd isn't needed; the pump afterwards lets the form
    // be freed.
    EXPECT_EQ(F.ShowModal(), mrOk);
    TControlKit::Pump();
    EXPECT_EQ(WAVRenderForm, nullptr);
    EXPECT_FALSE(Rig.Engine.E.Rendering());
    const std::string Info = vntest::ToolOutput("sndfile-info '" + Rig.Files.Path("Now.wav") + "'");
    EXPECT_NE(Info.find("Channels      : 2"), std::string::npos) << Info;
}

TEST(RenderDialog, ClosingWhileRenderingCancelsAndFinishesWhatWasWritten)
{
    VN_REQUIRE_TOOLS("sndfile-info");
    TRenderDialogRig Rig;
    constexpr int32_t RangeTicks = 100 * demo::SongTicks;  // long enough never to end before the close
    Rig.Links.RangeTicks = RangeTicks;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Cut.wav"));
    Rig.Press(*F.OkBtn);
    // Closed between two blocks, once something was written.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Each turn takes the lock and lets it go again, which gives the render thread its chance to
    // write a block. Close is called with the lock held, so the render cannot end between the call
    // and the checks.
    for (bool Closed = false; !Closed && std::chrono::steady_clock::now() < Deadline;) {
        TPICriticalSectionLock Hold(Rig.Engine.E.Mix().MixLock);
        if (Rig.Engine.E.Render().RenderedFrames > 0) {
            F.Close();
            Closed = true;
            // Checked while the render thread waits for the lock: it has not ended yet.
            EXPECT_EQ(WAVRenderForm, &F) << "the dialog stays open until the render has ended";
            EXPECT_TRUE(F.Visible());
        }
    }
    // Runs after the lock is released: the render thread needs it to notice the cancel and finish
    // the file.
    Rig.RunToEnd();
    const std::string Info = vntest::ToolOutput("sndfile-info '" + Rig.Files.Path("Cut.wav") + "'");
    EXPECT_NE(Info.find("Channels      : 2"), std::string::npos) << Info;
    const size_t At = Info.find("Frames      : ");
    ASSERT_NE(At, std::string::npos) << Info;
    // The searched label is 14 characters long, so the number starts right after it.
    const int32_t Frames = std::stoi(Info.substr(At + 14));
    EXPECT_GT(Frames, 0);
    // A tick is 5512500 / 28000 = 196.9 frames at this tempo; 197 rounds it up to a bound for the
    // full length.
    EXPECT_LT(Frames, RangeTicks * 197) << "cancelled before the end";
}

TEST(RenderDialog, BackgroundButtonRendersLowerAndMinimisesUntilTheEnd)
{
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Back.wav"));
    {
        // The render thread sets its priority before it waits for the lock of its first block.
        TPICriticalSectionLock Hold(Rig.Engine.E.Mix().MixLock);
        Rig.Press(*F.BackBtn);
        ASSERT_TRUE(Rig.Engine.E.Rendering());
        EXPECT_EQ(Rig.Links.Calls.back(), "Minimize");
        EXPECT_EQ(Rig.Main.WindowState(), TWindowState::wsMinimized);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The priority is set on the render thread, so it is polled for up to a minute instead of
        // being read once after the click.
        while (Rig.Engine.E.Output().MixerThreadPriority.load() != TThreadPriority::tpLower &&
               std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(Rig.Engine.E.Output().MixerThreadPriority.load(), TThreadPriority::tpLower);
    }
    Rig.RunToEnd();
    // The window comes back by itself when the render ends, without any further click.
    EXPECT_EQ(Rig.Links.Calls.back(), "Restore");
    EXPECT_EQ(Rig.Main.WindowState(), TWindowState::wsNormal);
}


TEST(RenderDialog, EscapeWhileRenderingCancels)
{
    TRenderDialogRig Rig;
    TWAVRenderForm& F = Rig.Shown(Rig.OpenSong("Escaped.wav"));
    {
        TPICriticalSectionLock Hold(Rig.Engine.E.Mix().MixLock);  // no block rendered yet
        Rig.Press(*F.OkBtn);
        ASSERT_TRUE(Rig.Engine.E.Rendering());
        // The key goes through the application's loop to the dialog's buttons, so the dialog has
        // the focus before Escape is fed.
        Rig.Kit.Focus(F);
        Rig.Escape();
        // A negative state marks the cancel request. The thread is still waiting for the lock, so
        // the dialog must still exist on the next line.
        EXPECT_LT(Rig.Engine.E.Routine().RenderState, 0) << "the render stops";
        EXPECT_EQ(WAVRenderForm, &F);
    }
    // Has to stand outside the block above: with the lock still held the render could not end, and
    // this would wait until its deadline.
    Rig.RunToEnd();
}

} // namespace
