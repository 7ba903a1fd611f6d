/*
 * Checks what the main window prepares while it starts. The first group calls the helpers
 * directly, with small files in a temporary folder or plain values: chord table, project
 * templates, skin choice, version caption, shared fonts and progress hints. The second group runs
 * a whole start and looks at where the results end up, such as the channel rack, the settings
 * window, the audio output and the metronome and preview channels. The data read at the start
 * hangs on a global pointer that is set while the window lives and null after it, so those tests
 * create the environment first, then the start, and only then read it.
 */
#include "engine/mainwindow/MainFormInit.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Units/audio/WAVWriter.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineBrivoHostLinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/channels/Channel.h"
#include "engine/commands/MIDIForm.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PreviewCache.h"
#include "engine/mainwindow/AppEventLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/midi/MIDIMessageNames.h"
#include "engine/mixer/AudioOutput.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace main_form_init_test {

namespace fs = std::filesystem;

// Creates missing parent folders first, because an output stream does not make them. Binary mode
// keeps the \r\n and \n endings exactly as the tests write them.
void WriteFile(const std::string& Path, const std::string& Text)
{
    fs::create_directories(fs::path(Path).parent_path());
    std::ofstream(Path, std::ios::binary) << Text;
}

// Names and groups get one entry for each line, but the chord list skips the separators, so the
// indexes differ: "Dom 7" is name 3 and chord 1. Code that goes from a name to its chord has to
// count the separators before it.
TEST(MainFormInit, ChordFileSeparatorsListedWithoutAChord)
{
    vntest::TTempFolder Dir;
    // Mixes both line endings, a bare "-" and a named separator, and a step that is no number,
    // which must keep its place in the chord as 0 rather than shorten it.
    WriteFile(Dir.Path("Chords.map"), "Triads,-\r\nTriads,Major,4,3\r\nMore,-Sevenths\nMore,Dom 7,4,3,x,3\n");
    TChordTable T;
    ReadChordFile(Dir.Path16("Chords.map"), T);
    EXPECT_EQ(T.ChordNames, (std::vector<std::u16string>{u"-", u"Major", u"-Sevenths", u"Dom 7"}));
    EXPECT_EQ(T.ChordGroups, (std::vector<std::u16string>{u"Triads", u"Triads", u"More", u"More"}));
    // A non-number counts as 0.
    EXPECT_EQ(T.Chords, (TChordList{{4, 3}, {4, 3, 0, 3}}));

    // A file that does not exist leaves the table empty and raises no error.
    TChordTable Missing;
    ReadChordFile(Dir.Path16("none.map"), Missing);
    EXPECT_TRUE(Missing.ChordNames.empty());
    EXPECT_TRUE(Missing.Chords.empty());
}

// A template is a .vnp file in a subfolder, and an .NFO file of the same name beside it may
// describe it. Without a title there, the file name without its extension serves, so
// "Beats/Drums.vnp" becomes "Drums".
TEST(MainFormInit, TemplatesTakeTheirDescriptionOrTheirFileName)
{
    vntest::TTempFolder Dir;
    WriteFile(Dir.Path("Basic/Basic.vnp"), "");
    WriteFile(Dir.Path("Basic/Basic.NFO"),
              "' a comment\r\ntitle=Plain start\r\nDESCRIPTION=Four channels\r\nMenuIconIndex=-3\r\n");
    WriteFile(Dir.Path("Beats/Drums.vnp"), "");
    WriteFile(Dir.Path("Odd/Odd.vnp"), "");
    // Has neither title nor a usable icon number, so the title falls back to the file name and the
    // icon to 0.
    WriteFile(Dir.Path("Odd/Odd.NFO"), "MenuIconIndex=many\n");
    // A file of another kind must not be listed, which is why three entries are expected from the
    // folder.
    WriteFile(Dir.Path("Notes.txt"), "");

    const std::vector<TProjectTemplate> T = ReadProjectTemplates(Utf8ToUtf16(Dir.Slashed()));
    ASSERT_EQ(T.size(), 3u);
    const struct {
        std::u16string File, Title, Description;
        int32_t Icon;
    } Want[] = {
        {u"Basic/Basic.vnp", u"Plain start", u"Four channels", 3},
        {u"Beats/Drums.vnp", u"Drums", u"", 0},
        {u"Odd/Odd.vnp", u"Odd", u"", 0},
    };
    for (size_t I = 0; I < T.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(T[I].FileName, Want[I].File);
        EXPECT_EQ(T[I].Prop.Title, Want[I].Title);
        EXPECT_EQ(T[I].Prop.Description, Want[I].Description);
        // The sign of the icon number is dropped: -3 in the file is read as 3.
        EXPECT_EQ(T[I].Prop.MenuIconIndex, Want[I].Icon);
    }
}

// The stored name wins if it is in the list, then "Default", then index 0. An empty list gives 0
// as well, which is no valid index there, so a caller must check the list before using the result.
TEST(MainFormInit, SkinIsTheStoredOneThenDefaultThenTheFirst)
{
    const std::vector<std::u16string> Skins{u"Blue", u"Default", u"Night"};
    EXPECT_EQ(ChooseSkinIndex(Skins, u"Night"), 2);
    EXPECT_EQ(ChooseSkinIndex(Skins, u"Gone"), 1);
    EXPECT_EQ(ChooseSkinIndex({u"Blue", u"Night"}, u"Gone"), 0);
    EXPECT_EQ(ChooseSkinIndex({}, u""), 0);
}

TEST(MainFormInit, VersionCaptionShowsTheBuildAndPluginMode)
{
    const struct {
        std::u16string Version;
        bool PluginMode;
        std::u16string Want;
    } Cases[] = {
        {u"12.1.0.3", false, u"Velvona v12.1 [build 3]"},
        {u"12.1.0.3", true, u"Velvona v12.1 [build 3] / plugin"},
        {u"12.1.2.0", false, u"Velvona v12.1.2"},
        {u"12.0.0.0", false, u"Velvona v12.0"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MakeVersionCaption(u"Velvona", C.Version, C.PluginMode), C.Want);
}

// Runs the font creation at 96 and at 192 PPI. Some fonts double with the scaling, such as number
// 7 from 9 to 18, while others keep one height at both, such as numbers 0, 1 and 14.
TEST(MainFormInit, SharedFontsFollowTheMainScaling)
{
    const struct {
        int32_t PPI;
        float Height11, Weight11, Height7, Height16;
    } Cases[] = {{96, 10, 1.0f / 3, 9, 10}, {192, 20, 0.2f, 18, 20}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.PPI);
        TDispMetrics M;
        M.SetPPI(C.PPI);
        TSharedFonts Shared;
        // The same metrics are passed for both parameters, so a mix-up between the two would not
        // show here.
        CreateSharedFonts(Shared, M, M);
        for (TQuickFont* Font : Shared.Fonts)
            EXPECT_NE(Font, nullptr);
        EXPECT_EQ(Shared.Fonts[11]->Height(), C.Height11);
        EXPECT_FLOAT_EQ(Shared.Fonts[11]->Weight(), C.Weight11);
        // The expected value starts from the weight as a float. One third computed as a double
        // would differ by more than this comparison allows.
        EXPECT_DOUBLE_EQ(Shared.Fonts[11]->FMaxXSpacing, double(C.Weight11) + 0.75);
        EXPECT_FLOAT_EQ(Shared.Fonts[10]->Weight(), 1.0f / 3);
        EXPECT_EQ(Shared.Fonts[7]->Height(), C.Height7);
        // Derived from font 7 and rounded: 9 x 1.2 = 10.8 gives 11, and 18 x 1.2 = 21.6 gives 22.
        EXPECT_EQ(Shared.Fonts[8]->Height(), float(Round(C.Height7 * 1.2)));
        EXPECT_EQ(Shared.Fonts[16]->Height(), C.Height16);
        EXPECT_EQ(Shared.Fonts[0]->Height(), 12);  // 9 x 4/3
        EXPECT_EQ(Shared.Fonts[1]->Height(), 13);  // 10 x 4/3, rounded
        EXPECT_EQ(Shared.Fonts[14]->Height(), 8);  // 12 x 0.7, rounded
        // The division is between integers and exact for both cases: 96 gives 32 and 192 gives 64.
        EXPECT_EQ(Shared.Fonts[20]->Height(), float(C.PPI / 3));
        // The fonts have to be released explicitly before the next round creates its own set.
        FreeSharedFonts(Shared);
    }
}

// Reports may come far more often than the hint bar can show a difference. The progress object
// therefore remembers owner and step, and passes a hint on only when one of them changes.
TEST(MainFormInit, HintBarProgressShowsEachStepOnce)
{
    std::vector<std::u16string> Hints;
    THintBarProgress Progress([&](const std::u16string& Hint) { Hints.push_back(Hint); });
    int Owner = 0;
    // Counts from 0 to 21, which makes 22 values but only 21 steps, as 20 and 21 both fall on the
    // last one.
    for (int64_t Done = 0; Done <= 21; ++Done) {
        Progress.Report(&Owner, Done, 21, u" Loading");
        Progress.Report(&Owner, Done, 21, u" Loading"); // a repeat shows nothing
    }
    ASSERT_EQ(Hints.size(), 21u);
    // Step 0 shows the letter 'a' and step 20 the letter 'u', with the text following directly
    // after it.
    for (int32_t Step = 0; Step < 21; ++Step)
        EXPECT_EQ(Hints[size_t(Step)], u"^." + std::u16string(1, char16_t(u'a' + Step)) + u" Loading");

    // Another owner starts over.
    int Other = 0;
    // The owner is recognised by its address. The new one begins at step 0 although the earlier
    // one had already reached step 20.
    Progress.Report(&Other, 0, 21, u"");
    EXPECT_EQ(Hints.back(), u"^.a");

    // Without a total there is no step to work out, and -1 says so.
    EXPECT_EQ(HintBarProgressStep(5, 0), -1);
    // The product of done and 21 overflows 32 bits for totals above 2^31.
    const int64_t Big = (int64_t(1) << 33) + 5;
    // Half of the total gives 10.5 steps at most, cut down to 10.
    EXPECT_EQ(HintBarProgressStep(Big / 2, Big), 10);
    // The full amount would give 21, so the result is held at 20, the last letter.
    EXPECT_EQ(HintBarProgressStep(Big, Big), 20);
}

} // namespace main_form_init_test

namespace main_form_init_start_test {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Follows the data files of the program folder from the start into the objects that use them. The
// last part switches the audio output through the settings window, so the checks on the first
// device have to stay ahead of it.
TEST(MainFormInitStart, AStartReadsTheProgramsDataFiles)
{
    TStartEnvironment Env;
    TMainWindowStart Start(0, false);
    ASSERT_NE(MainWindowData, nullptr);
    const TMainWindowData& D = *MainWindowData;
    // The chords of the program folder's chord file reach the channels' arpeggiator.
    ASSERT_FALSE(D.ChordTable.Chords.empty());
    // The rack holds the chords alone; the names, separators included, stay in the window's data.
    EXPECT_EQ(EngineObjects->Rack().Chords, D.ChordTable.Chords);
    EXPECT_EQ(D.ChordTable.ChordNames[0], u"-Triads");
    EXPECT_EQ(D.ChordTable.ChordNames[1], u"Major");
    // The first chord belongs to name 1, because name 0 is a separator.
    EXPECT_EQ(D.ChordTable.Chords[0], (TChord{4, 3}));
    // The controller names reach the MIDI monitor's and the link menu's texts.
    ASSERT_EQ(GMControllerNames.size(), 128u);
    EXPECT_EQ(GMControllerNames[64], "Sustain pedal");
    // The low byte is the status, 0xB0 for a controller change on the first channel, and the next
    // byte is controller 7.
    const std::string Volume = NameMIDIMessage(0x07B0);
    // Only the last 16 characters are compared, which is the length of ": Channel volume". What
    // comes before the colon is left open.
    EXPECT_EQ(Volume.substr(Volume.size() - 16), ": Channel volume") << Volume;
    EXPECT_TRUE(D.HelpPluginsList.empty());
    EXPECT_EQ(D.Skins[size_t(D.SkinIndex)], u"Default");
    for (const TQuickFont* Font : D.Fonts.Fonts)
        EXPECT_NE(Font, nullptr);
    auto& Main = dynamic_cast<TTamborelMainForm&>(*AppForm(TAppForm::MainForm));
    EXPECT_EQ(Main.TimeLabel->QuickFont().Height(), 35);
    for (TQuickGauge* Gauge : {Main.CPUGauge, Main.MemGauge}) {
        EXPECT_EQ(Gauge->QuickFont().Height(), 12);
        EXPECT_FLOAT_EQ(Gauge->QuickFont().Weight(), 0.7f);
        EXPECT_FLOAT_EQ(float(Gauge->QuickFont().FXSpacing), 0.7f);
    }

    EXPECT_EQ(D.EngineVersionText, u"12.0");
    EXPECT_EQ(D.EngineVersionFull, u"12.0.0.0");
    EXPECT_EQ(D.VersionCaption, u"Velvona v12.0");
    EXPECT_EQ(WAVSoftwareText(), "Velvona 12");
    // The settings window shows the shared display settings, the skins and the version.
    auto* Settings = dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI));
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->SmoothFactorSlider->GetValue(), 128);
    EXPECT_EQ(Settings->FancyAnimBox->GetValue(), 2);
    // The box is asked for the text of its selected item, so both the list of skins and the
    // selection have to be right.
    EXPECT_EQ(Settings->StylesBox->Items().Strings(Settings->StylesBox->ItemIndex()), u"Default");
    EXPECT_EQ(Settings->AboutVersionLabel->Caption(), u"Velvona v12.0");
    EXPECT_EQ(D.SaveNames.ArpeggiatorTemplate, ProgramFolder + u"Data/Patches/Scores/Arpeggiator/Default.bsc");
    EXPECT_EQ(D.SaveNames.BassSynthPreset, ProgramFolder + u"Data/Patches/Channel presets/KV720/untitled");
    // The engine's plugin scanner, made without scanning.
    ASSERT_NE(PluginScanner, nullptr);
    EXPECT_EQ(PluginScanner->VNPath(), ProgramFolder);
    EXPECT_TRUE(PluginScanner->ResultList.empty());

    // The stored default device names nothing here: the headless device, listed first, opens.
    ASSERT_FALSE(Start.Output().AudioDeviceList.empty());
    EXPECT_EQ(Start.Output().SelectedAudioDevice, 0);
    EXPECT_EQ(Start.Output().AudioDeviceList[0].Name, "null");
    // The settings window's box lists the same entries, the none entry last; choosing it
    // closes the output.
    TQuickCombo& Box = *Settings->AudioOutSelect;
    EXPECT_TRUE(Box.Enabled());
    // The output's device list already contains the none entry, so the two counts match without
    // adding one.
    EXPECT_EQ(Box.UniqueCount(), int32_t(Start.Output().AudioDeviceList.size()));
    EXPECT_EQ(Box.Items().Strings(Box.ItemIndex()), u"null");
    EXPECT_EQ(Box.Items().Strings(Box.Items().Count() - 1), u"(нет) ");
    EXPECT_EQ(AppEventLinks().AudioOutSelectText(), u"null");
    // The last entry closes the output. Its index also becomes the selected device, so a selected
    // index alone does not mean that a device is open.
    Box.UpdateValue(Box.UniqueCount() - 1, true);
    EXPECT_EQ(Start.Output().SelectedAudioDevice, Box.UniqueCount() - 1);
    EXPECT_EQ(Start.Output().OutputDeviceKind, OutputKind_None);
    // What the first activation asks before it opens the audio page.
    EXPECT_EQ(AppEventLinks().AudioOutSelectText(), u"(нет) ");
}

TEST(MainFormInitStart, TheMetronomeSoundsLoadIntoTheMetronomeChannel)
{
    TStartEnvironment Env;
    TMainWindowStart Start(0, false);
    TChannel& Metronome = EngineObjects->MetronomeChannel();
    // Hat, tick, beep and cowbell, at 44.1 kHz.
    const struct {
        const char16_t* Name;
        // The four lengths differ, so the length tells which sound was loaded. At 44.1 kHz, 3528
        // frames last 80 ms and 11025 last 250 ms.
        int32_t Frames;
    } Sounds[] = {{u"Metronome.wav", 3528}, {u"Metronome2.wav", 1323}, {u"Metronome3.wav", 4410}, {u"Metronome4.wav", 11025}};
    for (const auto& S : Sounds) {
        const std::u16string File = ProgramFolder + u"Data/System/" + S.Name;
        LoadChannelSample(EngineObjects->SampleWork(), Metronome, File, 0);
        // Read again from the channel after each load, since loading puts another sample in place.
        ASSERT_NE(Metronome.WAVSample, nullptr);
        // Stored packed, under the program's data folder.
        EXPECT_EQ(Metronome.WAVSample->SampleFileName, u"%VelvonaData%System/" + std::u16string(S.Name));
        EXPECT_EQ(Metronome.WAVSample->Length, S.Frames) << Utf16ToUtf8(S.Name);
    }
}

// The start gives the metronome channel an editor window right away. It belongs to the channel but
// stays hidden and without a parent until it is needed.
TEST(MainFormInitStart, TheMetronomeChannelHasASpareSettingsWindow)
{
    TStartEnvironment Env;
    TMainWindowStart Start(0, false);
    TChannel& Metronome = EngineObjects->MetronomeChannel();
    auto* Form = dynamic_cast<TPluginForm*>(Metronome.EditorForm.get());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->Plugin, &Metronome);
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Form->Parented()) << "detached";
}

TEST(MainFormInitStart, TheStartLoadsTheChosenMetronomeSound)
{
    TStartEnvironment Env;
    TMainWindowStart Start(0, false);
    // The test loads nothing itself, so a sample found here comes from the start.
    const TChannel& Metronome = EngineObjects->MetronomeChannel();
    ASSERT_NE(Metronome.WAVSample, nullptr);
    // Sounds are counted from 0, so sound 1 is the second file.
    EXPECT_EQ(Metronome.WAVSample->SampleFileName, u"%VelvonaData%System/Metronome2.wav") << "sound 1, the tick";
}

// The preview channel starts from the program's preview track, and a previewed file takes its
// fading volume envelope.
TEST(MainFormInitStart, ThePreviewPlaysWithThePreviewTracksVolumeEnvelope)
{
    TStartEnvironment Env;
    TMainWindowStart Start(0, false);
    TSampleWork& Work = EngineObjects->SampleWork();
    const TEnvelope& Loaded = Work.DefaultVolumeEnvelope;
    EXPECT_TRUE(Loaded.Enabled);
    EXPECT_EQ(Loaded.Sustain, 128);
    EXPECT_EQ(Loaded.Release, 6000);

    // The previewed file brings its own sample object, and the envelope has to be carried over to
    // it from the sample work's default.
    PreviewFile(Work, ProgramFolder + u"Data/System/Metronome2.wav");
    const TChannel& Preview = EngineObjects->PreviewChannel();
    ASSERT_NE(Preview.WAVSample, nullptr);
    EXPECT_EQ(Preview.WAVSample->Length, 1323);
    const TEnvelope& Playing = Preview.WAVSample->Envelopes.Env[etVolume];
    EXPECT_TRUE(Playing.Enabled);
    // Compared with the loaded envelope and not with numbers, so the check holds as long as both
    // agree.
    EXPECT_EQ(Playing.Release, Loaded.Release);
    EXPECT_EQ(Playing.Sustain, Loaded.Sustain);
}

// In plugin mode the last entry of the device list is selected. The box in the settings window
// still shows that choice but is disabled, so the user cannot change it there.
TEST(MainFormInitStart, PluginModeOpensTheLastDevice)
{
    TStartEnvironment Env;
    TMainWindowStart Start(hfPluginMode, false);
    ASSERT_NE(MainWindowData, nullptr);
    EXPECT_EQ(MainWindowData->VersionCaption, u"Velvona v12.0 / plugin");
    EXPECT_EQ(Start.Output().SelectedAudioDevice, int32_t(Start.Output().AudioDeviceList.size()) - 1);
    const TQuickCombo& Box = *dynamic_cast<TMIDIForm&>(*AppForm(TAppForm::MIDI)).AudioOutSelect;
    EXPECT_FALSE(Box.Enabled());
    EXPECT_EQ(Box.UniqueItemIndex(), Start.Output().SelectedAudioDevice);
}

// The settings window's information edits change the project's texts, which is what a plugin
// asking the host reads, and show the texts of a project read.
TEST(MainFormInitStart, TheInformationEditsHoldTheProjectsTexts)
{
    TStartEnvironment Env;
    TMainWindowStart Start(0, false);
    TMIDIForm& Form = dynamic_cast<TMIDIForm&>(*AppForm(TAppForm::MIDI));
    const struct {
        TQuickCustomMemo* Edit;
        int32_t Which;
        std::u16string Text;
    } Cases[] = {{Form.TitleEdit, 0, u"Night Drive"},
                 {Form.AuthorEdit, 1, u"Ada"},
                 {Form.InfoEdit, 2, u"Late mix"},
                 {Form.URLEdit, 3, u"https://example.org/"}};
    // Works on the same engine objects as the window, so it sees an edit only if the text has
    // reached the project.
    TEngineBrivoHostLinks Host(*EngineObjects);
    // All four texts are set before the first is read. An edit writing into a neighbour's place
    // would spoil that text and be noticed.
    for (const auto& C : Cases)
        C.Edit->SetText(C.Text);
    for (const auto& C : Cases)
        EXPECT_EQ(Host.ProjectInfoText(C.Which), C.Text) << C.Which;
    const std::u16string File = Utf8ToUtf16(Env.Temp.Path("info.vnp"));
    ASSERT_EQ(EngineObjects->SaveProject(File), 0);
    // Different texts in the edits and the project make sure that the final ones can only come
    // from the file.
    for (const auto& C : Cases)
        C.Edit->SetText(u"changed");
    ASSERT_EQ(EngineObjects->LoadProject(File), 0);
    for (const auto& C : Cases)
        EXPECT_EQ(C.Edit->Text(), C.Text) << C.Which;
}

// Both names are globals and outlive the window, so its end has to reset them. The inner block
// destroys the start before the environment, and the checks after it see what is left.
TEST(MainFormInitStart, TheDataGoesWithTheWindow)
{
    {
        TStartEnvironment Env;
        TMainWindowStart Start(0, false);
        EXPECT_NE(MainWindowData, nullptr);
        EXPECT_TRUE(bool(ThreadProgressCallback));
    }
    EXPECT_EQ(MainWindowData, nullptr);
    EXPECT_FALSE(bool(ThreadProgressCallback));
}

} // namespace main_form_init_start_test
