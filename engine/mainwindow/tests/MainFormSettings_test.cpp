#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Units/base/ProgramPaths.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/QuickStringGrid.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/ProjectState.h"
#include "engine/app/RecentFiles.h"
#include "engine/app/SearchPathRows.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/app/Transport.h"
#include "engine/channels/UndoHistory.h"
#include "engine/commands/MIDIForm.h"
#include "engine/mainwindow/GeneralOptions.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// The root the tests write to ahead of a start and read after a stop; the display scaling and the
// external tools live under a shared key instead.
const std::u16string SettingsAppKey = u"Software\\Quorvane\\Velvona 12";

// What the settings ask of the settings window's commands, with whether the main window
// showed at the time.
class TRecordingSettingsLinks final : public TSettingsWindowLinks {
public:
    // Registered for as long as the object lives, so it has to be built before the main window
    // starts in order to catch the calls of the start.
    TRecordingSettingsLinks() { InstallSettingsWindowLinks(this); }
    ~TRecordingSettingsLinks() override { InstallSettingsWindowLinks(nullptr); }
    void ControlClick(const std::u16string& Name) override
    {
        Calls.push_back(Utf16ToUtf8(Name));
        // Looks into the store at the first click only, which shows whether the run counter had
        // been written by then.
        if (Calls.size() == 1)
            RunCounterStoredAtFirstClick = TQuickRegIniFile(SettingsAppKey).ReadString(u"General", u"Run counter", u"none");
    }
    void LaunchExternalTool(int32_t Index) override
    {
        Calls.push_back("Launch " + std::to_string(Index));
        MainShownAtLaunch = AppForm(TAppForm::MainForm)->Visible();
    }
    void BuildToolsMenu() override { Calls.push_back("BuildToolsMenu"); }
    void BuildSampleSearchPaths() override { Calls.push_back("BuildSampleSearchPaths"); }

    std::vector<std::string> Calls;
    // Stays empty when no control was clicked, while a click that found no counter leaves the text
    // none.
    std::u16string RunCounterStoredAtFirstClick;
    // Starts as true so that a launch that never happens cannot pass for one made while the window
    // was hidden.
    bool MainShownAtLaunch = true;
};

// The store's text without the window layout's sections (their own tests hold them).
std::string StoreWithoutLayout(const std::string& HomeFolder)
{
    std::ifstream In(HomeFolder + "user.registry");
    std::string Line, Text;
    // Lines ahead of the first section header are dropped as well.
    bool Keep = false;
    while (std::getline(In, Line)) {
        if (Line.starts_with("["))
            Keep = Line.find("\\Windows\\") == std::string::npos;
        if (Keep)
            Text += Line + "\n";
    }
    return Text;
}

// The expected text comes from a script that gets the program folder, the device name and, for the
// plugin build, one more word. If the script cannot be run the text is empty and the comparison
// fails.
std::string ExpectedFirstStore(const std::string& Device, bool Plugin)
{
    const std::string Command = "python3 " VN_TEST_DATA "/first_start_settings.py '" + Utf16ToUtf8(ProgramFolder) +
                                "' '" + Device + "'" + (Plugin ? " plugin" : "");
    std::string Text;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        // The output may be longer than the buffer, so blocks are appended until a read gives
        // nothing.
        while (size_t N = fread(Buffer, 1, sizeof Buffer, Pipe))
            Text.append(Buffer, N);
        pclose(Pipe);
    }
    return Text;
}

void StoreAppValue(const std::u16string& Section, const std::u16string& Name, const std::u16string& Value)
{
    TQuickRegIniFile(SettingsAppKey).WriteString(Section, Name, Value);
}

std::u16string StoredAppValue(const std::u16string& Section, const std::u16string& Name)
{
    // The fallback tells a value that is missing from one that is stored but empty.
    return TQuickRegIniFile(SettingsAppKey).ReadString(Section, Name, u"(none)");
}

// LC_ALL goes before LC_MESSAGES, and that before LANG, so the first two are cleared to let LANG
// alone decide the language. The recorder is a member here, so it is in place before a window
// starts.
struct TSettingsEnvironment : TStartEnvironment {
    vntest::TScopedEnv All{"LC_ALL", nullptr};
    vntest::TScopedEnv Messages{"LC_MESSAGES", nullptr};
    vntest::TScopedEnv Lang{"LANG", "C"};
    TRecordingSettingsLinks Links;
};

} // namespace

// The counter in memory is the number of earlier starts, and the store is already one ahead: 0
// against 1 on the first start, 1 against 2 on the second.
TEST(MainFormSettings, AFirstStartStoresTheDefaultsAndASecondOnlyCountsOn)
{
    TSettingsEnvironment Env;
    {
        TMainWindowStart Start;
        const TAppSettings& S = *AppSettings;
        EXPECT_EQ(S.RunCounter, 0);
        EXPECT_EQ(StoredAppValue(u"General", u"Run counter"), u"1");
        EXPECT_EQ(EngineObjects->Project().RecentFiles, TRecentFiles{});
        EXPECT_TRUE(EngineObjects->Project().CurrentTemplateFile.ends_with(u"Minimal/Basic with limiter/Basic with limiter.vnp"));
        EXPECT_EQ(EngineObjects->Mix().MixSampleRate, 44100);
        EXPECT_EQ(Start.Output().DS.DSBufferLength, 4096);
        // Eight times the buffer length, 4096 x 8; the test with a stored length of 2048 finds
        // 16384.
        EXPECT_EQ(S.DSLargestBlock, 32768);
        EXPECT_TRUE(Start.Main().EnableRemoteMenu->Checked());
        EXPECT_FALSE(Start.Main().EnableSyncMenu->Checked());
        EXPECT_EQ(S.UseMIDI, 0);
        for (const TExternalTool& Tool : S.ExternalTools)
            EXPECT_TRUE(Tool.Name.empty() && Tool.FileName.empty() && Tool.Params == 0);
    }
    // Read after the block, once the window has stopped and written its settings.
    const std::string First = StoreWithoutLayout(Env.Home.Folder);
    EXPECT_EQ(First, ExpectedFirstStore("0null", false));
    {
        TMainWindowStart Start;
        EXPECT_EQ(AppSettings->RunCounter, 1);
    }
    std::string Second = StoreWithoutLayout(Env.Home.Folder);
    const size_t Counter = Second.find("\"Run counter\"=sz:\"2\"");
    ASSERT_NE(Counter, std::string::npos);
    // The text replaced is exactly 20 characters: 13 for the quoted name, 4 for =sz: and 3 for the
    // quoted digit. With the counter set back, the two stores must match to the letter, so a
    // second start may add, drop or alter nothing else.
    Second.replace(Counter, 20, "\"Run counter\"=sz:\"1\"");
    EXPECT_EQ(Second, First);
}

// The plugin start differs in its first control click, its remote switch and its template, and the
// stored text is compared with the script's plugin variant, which gets no device name.
TEST(MainFormSettings, ThePluginBuildKeepsItsOwnDeviceMIDIAndFileValues)
{
    TSettingsEnvironment Env;
    {
        TMainWindowStart Start(hfPluginMode);
        ASSERT_FALSE(Env.Links.Calls.empty());
        EXPECT_EQ(Env.Links.Calls[0], "SlaveTempoBox");
        // The first click came while the store held no run counter.
        EXPECT_EQ(Env.Links.RunCounterStoredAtFirstClick, u"none");
        EXPECT_FALSE(Start.Main().EnableRemoteMenu->Checked());
        EXPECT_TRUE(EngineObjects->Project().CurrentTemplateFile.ends_with(u"Other/Patch bank/Patch bank.vnp"));
    }
    EXPECT_EQ(StoreWithoutLayout(Env.Home.Folder), ExpectedFirstStore("", true));
}

// Slots 0, 1 and 3 with the file of 1 gone read as two entries; the stop leaves only those two,
// so the stale slot 3 does not come back as a duplicate.
TEST(MainFormSettings, RecentFilesCloseUpAndNoStaleSlotSurvives)
{
    TSettingsEnvironment Env;
    const std::u16string A = Utf8ToUtf16(Env.Temp.Folder) + u"/a.vnp", C = Utf8ToUtf16(Env.Temp.Folder) + u"/c.vnp";
    // Only A and C are created. The entry in slot 1 names a file that does not exist, and that is
    // why it is left out of the list.
    for (const std::u16string& File : {A, C})
        std::ofstream(Utf16ToUtf8(File)) << "x";
    StoreAppValue(u"MRU", u"0", A);
    StoreAppValue(u"MRU", u"1", Utf8ToUtf16(Env.Temp.Folder) + u"/gone.vnp");
    StoreAppValue(u"MRU", u"3", C);
    {
        TMainWindowStart Start;
        EXPECT_EQ(EngineObjects->Project().RecentFiles, (TRecentFiles{A, C}));
    }
    // The names are compared as well as the values: C has moved from slot 3 to slot 1, and slot 3
    // must be gone.
    EXPECT_EQ(TQuickRegIniFile(SettingsAppKey).ReadSection(u"MRU"), (std::vector<std::u16string>{u"0", u"1"}));
    EXPECT_EQ(StoredAppValue(u"MRU", u"1"), C);
}

// Three kinds of bad value are tried: text where a number belongs, numbers out of range, and empty
// names.
TEST(MainFormSettings, BadValuesGiveTheDefaults)
{
    TSettingsEnvironment Env;
    StoreAppValue(u"Devices\\Audio output", u"Sample rate", u"abc");
    // A valid integer but far beyond a usable length, so it falls back to 4096 and is not clipped
    // to the nearest limit.
    StoreAppValue(u"Devices\\Audio output", u"Buffer length (DS)", u"2147483647");
    StoreAppValue(u"General", u"Enable MIDI input", u"abc");
    StoreAppValue(u"General", u"Scope Mode", u"abc");
    StoreAppValue(u"General", u"Template", u"");
    StoreAppValue(u"General", u"BackPicFileName", u"");
    // 9 is no view mode and gives 0; the -1 below gives the mixer level's own default, which is 1.
    StoreAppValue(u"General\\TamborelMainForm", u"FXViewMode", u"9");
    StoreAppValue(u"General\\FXForm", u"ColorfulMixerLvl", u"-1");
    TMainWindowStart Start;
    EXPECT_EQ(EngineObjects->Mix().MixSampleRate, 44100);
    EXPECT_EQ(Start.Output().DS.DSBufferLength, 4096);
    EXPECT_TRUE(Start.Main().EnableRemoteMenu->Checked());
    EXPECT_EQ(AppSettings->ScopeMode, 1);
    EXPECT_TRUE(EngineObjects->Project().CurrentTemplateFile.ends_with(u"Basic with limiter.vnp"));
    EXPECT_TRUE(AppSettings->BackPicFileName.ends_with(u"Artwork/Wallpapers/VELVONA dark.png"));
    EXPECT_EQ(EngineObjects->Mixer().Options.FXViewMode, 0);
    EXPECT_EQ(EngineObjects->Mixer().Options.ColorfulMixer, 1);
}

// The mascot picture ships with the program, so the languages it is the default for see it.
TEST(MainFormSettings, AFirstStartInJapaneseShowsTheMascot)
{
    TSettingsEnvironment Env;
    // Overrides the LANG that the environment has set, and must come after it for that reason.
    vntest::TScopedEnv Japanese("LANG", "ja_JP.UTF-8");
    TMainWindowStart Start;
    const std::u16string Mascot = ProgramFolder + u"Artwork/Wallpapers/Mascot.png";
    // Checked apart from the setting, because the path alone would match even if the picture were
    // not there.
    EXPECT_TRUE(std::filesystem::is_regular_file(Utf16ToUtf8(Mascot)));
    EXPECT_EQ(AppSettings->BackPicFileName, Mascot);
    EXPECT_EQ(Start.Main().BackgroundPicture, Mascot);
}

// The output opens at the stored rate: the file device's header says what it was opened with.
TEST(MainFormSettings, TheStoredRateIsAppliedBeforeTheOutputOpens)
{
    TSettingsEnvironment Env;
    const std::string WAV = Env.Temp.Folder + "/out.wav";
    // The device is chosen while the window starts, so the variable has to be set before that.
    vntest::TScopedEnv Audio{"VELVONA_AUDIO", ("wav:" + WAV).c_str()};
    StoreAppValue(u"Devices\\Audio output", u"Sample rate", u"48000");
    StoreAppValue(u"Devices\\Audio output", u"Buffer length (DS)", u"2048");
    {
        TMainWindowStart Start;
        EXPECT_EQ(EngineObjects->Mix().MixSampleRate, 48000);
        EXPECT_EQ(Start.Output().DS.DSBufferLength, 2048);
        EXPECT_EQ(AppSettings->DSLargestBlock, 16384);
    }
    // Opened after the block, when the output is closed and the file is complete.
    std::ifstream In(WAV, std::ios::binary);
    unsigned char Header[28] = {};
    ASSERT_TRUE(In.read(reinterpret_cast<char*>(Header), sizeof Header));
    // A plain WAV header keeps the sample rate in bytes 24 to 27, lowest byte first: 48000 is 128
    // + 187 x 256. Hence the 28 bytes read above.
    EXPECT_EQ(Header[24] | Header[25] << 8 | Header[26] << 16 | Header[27] << 24, 48000);
}

// A single blank as the folder empties its row, as the name empties the name; rows without
// either are not written back, and a row typed into the grid is.
TEST(MainFormSettings, SearchPathRowsRoundTrip)
{
    TSettingsEnvironment Env;
    StoreAppValue(u"Search paths", u"0", u"/home/me/Samples,\"My samples\"");
    StoreAppValue(u"Search paths", u"1", u"\" \",x");
    StoreAppValue(u"Search paths", u"2", u"/b,\" \"");
    StoreAppValue(u"Search paths", u"4", u"");
    {
        TMainWindowStart Start;
        TQuickStringGrid& Grid = *dynamic_cast<TMIDIForm&>(*AppForm(TAppForm::MIDI)).SearchDirList;
        // Skips the grid's fixed rows, so that position 0 is the first path. Folder and name are
        // cells 1 and 2.
        const auto Row = [&Grid](int32_t Position) {
            const int32_t R = Grid.FixedRows() + Position;
            return TSearchPathCells{Grid.GetCells(0, R), Grid.GetCells(1, R), Grid.GetCells(2, R)};
        };
        EXPECT_EQ(Row(0), (TSearchPathCells{u"", u"/home/me/Samples", u"My samples"}));
        // The blank folder empties the whole row, so the name x is lost with it.
        EXPECT_EQ(Row(1), TSearchPathCells{});
        EXPECT_EQ(Row(2), (TSearchPathCells{u"", u"/b", u""}));
        EXPECT_EQ(Row(3), TSearchPathCells{});
        EXPECT_EQ(Row(4), TSearchPathCells{});
        EXPECT_NE(std::find(Env.Links.Calls.begin(), Env.Links.Calls.end(), "BuildSampleSearchPaths"),
                  Env.Links.Calls.end());
        // A name without a folder is enough for a row to be kept: it is stored in slot 3, with
        // nothing before the comma.
        Grid.SetCells(2, Grid.FixedRows() + 3, u"Loops");
    }
    // Slots 1 and 4 were stored before the start but ended up as empty rows, so the stop removes
    // them. The others keep their numbers and do not close up as the recent files do.
    EXPECT_EQ(TQuickRegIniFile(SettingsAppKey).ReadSection(u"Search paths"),
              (std::vector<std::u16string>{u"0", u"2", u"3"}));
    EXPECT_EQ(StoredAppValue(u"Search paths", u"0"), u"/home/me/Samples,\"My samples\"");
    // The comma stays although the name is empty.
    EXPECT_EQ(StoredAppValue(u"Search paths", u"2"), u"/b,");
    EXPECT_EQ(StoredAppValue(u"Search paths", u"3"), u",Loops");
}

// The scaling boxes show the shared values as read and are what the stop writes back: the
// rounded box in multiples of 96.
TEST(MainFormSettings, TheScalingBoxesHoldTheSharedDisplayScaling)
{
    TSettingsEnvironment Env;
    const std::u16string Shared = u"Software\\Quorvane\\Shared\\General";
    // Opened without a root, so the full path to the shared key is given in each call.
    TQuickRegIniFile User;
    User.WriteInteger(Shared, u"Popups PPI", 144);
    User.WriteInteger(Shared, u"Rounded PPI", 96);
    {
        TMainWindowStart Start;
        TMIDIForm& Form = dynamic_cast<TMIDIForm&>(*AppForm(TAppForm::MIDI));
        // The popups box shows a position and not the PPI itself: 3 stands for 144 here, and the 5
        // set in the main box below is stored as 192. The rounded box counts in 96s: 96 is 1, and
        // 2 is stored as 192.
        EXPECT_EQ(Form.PopupScalingBox->GetValue(), 3);
        EXPECT_EQ(Form.RoundedScalingBox->GetValue(), 1);
        Form.MainScalingBox->UpdateValue(5, false);
        Form.RoundedScalingBox->UpdateValue(2, false);
        Form.ThickPixelsBox->SetChecked(false);
    }
    // The fallback -1 is no possible PPI, so a value that was never written shows up. Popups was
    // not touched and has to come back as 144.
    EXPECT_EQ(User.ReadInteger(Shared, u"Main PPI", -1), 192);
    EXPECT_EQ(User.ReadInteger(Shared, u"Popups PPI", -1), 144);
    EXPECT_EQ(User.ReadInteger(Shared, u"Rounded PPI", -1), 192);
    EXPECT_EQ(User.ReadInteger(Shared, u"PPI flags", -1), 0);
}

TEST(MainFormSettings, AToolMarkedToStartStartsBeforeTheWindowsShow)
{
    TSettingsEnvironment Env;
    TQuickRegIniFile User;
    // Slot 2 is marked to start by its Params value. Slot 5 holds text that is no number: it reads
    // as 0, and the slot is not launched.
    User.WriteString(u"Software\\Quorvane\\Shared\\Velvona tools\\2", u"Name", u"Tuner");
    User.WriteString(u"Software\\Quorvane\\Shared\\Velvona tools\\2", u"Params", u"9");
    User.WriteString(u"Software\\Quorvane\\Shared\\Velvona tools\\5", u"Params", u"abc");
    TMainWindowStart Start;
    const std::vector<std::string>& Calls = Env.Links.Calls;
    const auto Launch = std::find(Calls.begin(), Calls.end(), "Launch 2");
    ASSERT_NE(Launch, Calls.end());
    // Exactly one launch in the whole start, so neither the empty slots nor slot 5 may add
    // another.
    EXPECT_EQ(std::count_if(Calls.begin(), Calls.end(), [](const std::string& C) { return C.starts_with("Launch"); }), 1);
    // The menu is built directly after the launch.
    EXPECT_EQ(*(Launch + 1), "BuildToolsMenu");
    // The recorder noted the window's visibility at the moment of the call; by now the window is
    // up.
    EXPECT_FALSE(Env.Links.MainShownAtLaunch);
    EXPECT_EQ(AppSettings->ExternalTools[2].Name, u"Tuner");
    EXPECT_EQ(AppSettings->ExternalTools[5].Params, 0);
}

// The settings window's controls take the stored values and give them back, a control never
// stored its designed value; the option buttons take their stored states with the switches
// they show, without their clicks.
TEST(MainFormSettings, StoredControlValuesSurviveAndOptionButtonsFollow)
{
    // Values are stored for some controls and left out for others, so that both the reading and
    // the designed values can be checked.
    TSettingsEnvironment Env;
    StoreAppValue(u"General\\MIDIForm", u"SplashBox", u"0");
    StoreAppValue(u"General\\MIDIForm", u"UndoCapacitySelect", u"3");
    StoreAppValue(u"General\\MIDIForm", u"SyncType", u"4");
    StoreAppValue(u"General\\MIDIForm", u"PollBox", u"0");
    StoreAppValue(u"General\\MIDIForm", u"SmootherUpdateBox", u"1");
    StoreAppValue(u"General\\TamborelMainForm", u"PrecountBtn", u"0");
    StoreAppValue(u"General\\TamborelMainForm", u"MetronomeBtn", u"1");
    StoreAppValue(u"General\\TamborelMainForm", u"KbToMIDIBtn", u"0");
    StoreAppValue(u"General\\TamborelMainForm", u"EnableGroupsBtn", u"1");
    {
        TMainWindowStart Start;
        TTransport& T = EngineObjects->Transport();
        EXPECT_FALSE(T.PrecountOption);
        EXPECT_FALSE(Start.Main().PrecountBtn->Checked());
        EXPECT_TRUE(EngineObjects->Routine().MetronomeOn);
        EXPECT_FALSE(T.TypingKeyboardToMIDI);
        EXPECT_FALSE(Start.Main().KbToMIDIBtn->Checked());
        EXPECT_FALSE(Start.Output().DS.DSPollMode);
        auto* Settings = dynamic_cast<TMIDIForm*>(AppForm(TAppForm::MIDI));
        ASSERT_NE(Settings, nullptr);
        EXPECT_FALSE(Settings->PollBox->Checked());
        // This selector is reached by its component name, then cast to the type that has the
        // value.
        auto* Undo = dynamic_cast<TCustomSelector*>(Settings->FindComponent(u"UndoCapacitySelect"));
        ASSERT_NE(Undo, nullptr);
        EXPECT_EQ(Undo->GetValue(), 3);
        EXPECT_EQ(Settings->SyncTypeSelect->GetValue(), 4);
        const std::vector<std::string>& Calls = Env.Links.Calls;
        // These are the first five clicks of the start, in order. SmootherUpdateBox is the one
        // among them with a stored value, and none of the option buttons appears.
        const std::vector<std::string> Clicks{"SmootherUpdateBox", "SlaveTempoBox", "RecAutoBox", "SmallScrollBox",
                                              "HPPowerPlanBox"};
        EXPECT_EQ(std::vector<std::string>(Calls.begin(), Calls.begin() + 5), Clicks);
    }
    EXPECT_EQ(StoredAppValue(u"General\\MIDIForm", u"SplashBox"), u"0");
    EXPECT_EQ(StoredAppValue(u"General\\MIDIForm", u"UndoCapacitySelect"), u"3");
    EXPECT_EQ(StoredAppValue(u"General\\TamborelMainForm", u"EnableGroupsBtn"), u"1");
    EXPECT_EQ(StoredAppValue(u"General\\TamborelMainForm", u"PrecountBtn"), u"0");
    // AutoZipBox and AutoSaveBox were not stored beforehand, so what the stop writes for them are
    // their designed values.
    EXPECT_EQ(StoredAppValue(u"General\\MIDIForm", u"AutoZipBox"), u"0");
    EXPECT_EQ(StoredAppValue(u"General\\MIDIForm", u"AutoSaveBox"), u"2");
    EXPECT_EQ(StoredAppValue(u"General\\MIDIForm", u"SyncType"), u"4");
}

// The settings window's undo options reach the program's history at the start: the capacity
// within its range, the knob-tweak switch; never stored, the designed 100 and on.
TEST(MainFormSettings, TheUndoOptionsReachTheHistory)
{
    // A null Capacity means that nothing is stored for the case. The stored 0 is raised to 1, the
    // smallest capacity, while 999 is kept as it is.
    const struct {
        const char16_t *Capacity, *Knobs;
        int32_t WantCapacity;
        bool WantKnobs;
    } Cases[] = {
        {u"3", u"0", 3, false},
        {u"999", u"1", 999, true},
        {u"0", u"1", 1, true},
        {nullptr, nullptr, 100, true},
    };
    for (const auto& C : Cases) {
        // Made anew in each round, so the values stored for one case cannot reach the next; the
        // last case depends on this.
        TSettingsEnvironment Env;
        if (C.Capacity) {
            StoreAppValue(u"General\\MIDIForm", u"UndoCapacitySelect", C.Capacity);
            StoreAppValue(u"General\\MIDIForm", u"UndoKnobBox", C.Knobs);
        }
        TMainWindowStart Start;
        const TUndoHistory& Undo = EngineObjects->Undo();
        EXPECT_EQ(Undo.Capacity(), C.WantCapacity) << C.WantCapacity;
        EXPECT_EQ(Undo.UndoKnobTweaks, C.WantKnobs) << C.WantCapacity;
        // Applying the options must not itself leave a step in the history.
        EXPECT_EQ(Undo.UndoCount, 1) << "only the reset step";
    }
}

// The stored MIDI channels of the channel roles: 0 none, else the channel.
TEST(MainFormSettings, TheChannelRolesTakeTheirStoredMIDIChannels)
{
    // Stored channels count from 1 and the roles from 0: 4 becomes 3 and 16 becomes 15. That
    // leaves no number for a stored 0, so it becomes NoMIDIChanRole.
    TSettingsEnvironment Env;
    StoreAppValue(u"General\\MIDIForm", u"MuteChanSelect", u"4");
    StoreAppValue(u"General\\MIDIForm", u"PLMarkerChanSelect", u"16");
    StoreAppValue(u"General\\MIDIForm", u"MultiChanSelect", u"0");
    StoreAppValue(u"General\\MIDIForm", u"MuteRelBox", u"1");
    TMainWindowStart Start;
    const TMIDIChanRoles& Roles = EngineObjects->NoteInput().Typed().Roles;
    EXPECT_EQ(Roles.MuteChanSelect, 3);
    EXPECT_EQ(Roles.PLMarkerChanSelect, 15);
    EXPECT_EQ(Roles.MultiChanSelect, NoMIDIChanRole);
    EXPECT_EQ(Roles.PLLiveChanSelect, NoMIDIChanRole) << "never stored";
    EXPECT_TRUE(Roles.MuteRelBox);
}

// The filter is a set of bits, listed from the lowest up: 1 automation, 2 score, 4 audio, 8 clips.
// So 5 is 4 + 1 and names automation and audio, and 0 leaves out the brackets altogether. No
// window is needed, as the hint depends on the number alone.
TEST(MainFormSettings, TheRecordHintListsWhatRecordingTakes)
{
    const struct {
        int32_t Filter;
        const char16_t* Hint;
    } Cases[] = {
        {0, u"|^?169^^d^^R ^Record"},
        {5, u"|^?169^^d^^R ^Record (automation, audio)"},
        {15, u"|^?169^^d^^R ^Record (automation, score, audio, clips)"},
        {8, u"|^?169^^d^^R ^Record (clips)"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(RecordButtonHint(C.Filter), C.Hint) << C.Filter;
}

// One function serves both directions. Reading at the start must set the menus, the hint and the
// mixer view; writing must only store them, without setting off handlers or changing the
// transport.
TEST(MainFormSettings, TheOptionGroupAppliesOnReadingOnly)
{
    TSettingsEnvironment Env;
    StoreAppValue(u"General\\TamborelMainForm", u"RecordingFilter2", u"0");
    StoreAppValue(u"General\\TamborelMainForm", u"LockToolbars", u"1");
    StoreAppValue(u"General\\TamborelMainForm", u"FXViewMode", u"3");
    StoreAppValue(u"General\\FXForm", u"ViewWave", u"1");
    StoreAppValue(u"General\\FXForm", u"ViewSS", u"0");
    // The mixer has to be known before the start, because its form is looked up below and takes
    // part of the options.
    InstallMixerWindow();
    int32_t LockClicks = 0;
    {
        TMainWindowStart Start;
        TTamborelMainForm& Main = Start.Main();
        // The stored filter is 0, so the hint lists nothing.
        EXPECT_EQ(Main.RecBtn->Hint, u"|^?169^^d^^R ^Record");
        EXPECT_TRUE(Main.TBLockMenu->Checked());
        const TMixerOptions& O = EngineObjects->Mixer().Options;
        EXPECT_TRUE(O.WaveformView);
        EXPECT_FALSE(O.ShowStereo);
        auto* Mixer = dynamic_cast<TFXForm*>(AppForm(TAppForm::FX));
        ASSERT_NE(Mixer, nullptr);
        EXPECT_EQ(Mixer->FXViewModeSelect().ItemIndex(), 3);

        // The counters are hooked up after the start, so they see only what the writing call below
        // sets off.
        Main.TBLockMenu->OnClick = [&LockClicks](TObject&) { ++LockClicks; };
        int32_t ViewChanges = 0;
        Mixer->FXViewModeSelect().OnChange = [&ViewChanges](TObject&) { ++ViewChanges; };
        const bool TypingToMIDI = EngineObjects->Transport().TypingKeyboardToMIDI;
        TQuickRegIniFile Ini(SettingsAppKey);
        // The last argument selects writing: the current state goes to the store.
        TransferGeneralSettings(Main, *AppSettings, Ini, true);
        EXPECT_EQ(LockClicks, 0);
        EXPECT_EQ(ViewChanges, 0);
        EXPECT_EQ(EngineObjects->Transport().TypingKeyboardToMIDI, TypingToMIDI);
        // The handler is taken off before the window stops.
        Main.TBLockMenu->OnClick = nullptr;
    }
    // Takes the mixer's maker out again, so that later tests start without that window.
    SetAppFormMaker(TAppForm::FX, nullptr);
    // Read after the stop: the values have come through reading, the extra write and the final one
    // unchanged.
    EXPECT_EQ(StoredAppValue(u"General\\TamborelMainForm", u"RecordingFilter2"), u"0");
    EXPECT_EQ(StoredAppValue(u"General\\TamborelMainForm", u"FXViewMode"), u"3");
    EXPECT_EQ(StoredAppValue(u"General\\FXForm", u"ViewWave"), u"1");
}
