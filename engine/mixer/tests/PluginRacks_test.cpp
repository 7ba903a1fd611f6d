/*
 * Drives effect slots and generator channels through their whole life: opening, enabling, list
 * membership, smart disable, threading, renaming and closing. The tests open small plugin
 * libraries through a TPluginHosting, then compare the slot's fields, the hosting's shared lists
 * and the calls recorded by the links. Settings and song flags in the hosting are shared by its
 * slots, so a test sets them before the call that reads them. Message boxes wait in a global store
 * and have to be taken before the next check counts them.
 */
#include "PluginSlotRig.h"

#include "engine/mixer/FXTrackNames.h"
#include "Units/base/ProgramPaths.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// The framework builds a new fixture for each test, so changed settings, track names and links
// don't carry over to the next one.
class PluginSlots : public ::testing::Test, public TPluginSlotRig {};

const char* InsertOnlyFile = "Effects/InsertOnly/InsertOnly.dll";

TEST_F(PluginSlots, ShortTrackNamesKeepDigitsAndConsonants)
{
    // A name that fits is left alone. Otherwise vowels and spaces are dropped and the rest is cut
    // to MaxLen: "Reverb Bus" at 6 becomes "RvrbBs", and "Drums 12" at 4 becomes "Drms12", then
    // "Drms". Built-in names follow the same path, so "INS 7" at 3 gives "NS7".
    struct TCase {
        int32_t Track;
        std::u16string Name;
        int32_t MaxLen;
        std::u16string Short;
    } Cases[] = {
        {1, u"Reverb Bus", 6, u"RvrbBs"},
        {1, u"Reverb Bus", 20, u"Reverb Bus"},
        {2, u"Drums 12", 4, u"Drms"},  // the digits survive the pass, the cut takes them
        {2, u"Aeiou xyz", 3, u"xyz"},
        {0, u"", 10, u"MASTER"},
        {0, u"", 3, u"MST"},
        {104, u"", 10, u"CUR"},
        {7, u"", 10, u"INS 7"},
        {7, u"", 3, u"NS7"},
    };
    for (const TCase& C : Cases) {
        Hosting.FXTracks[C.Track].Name = C.Name;
        EXPECT_EQ(GetFXTrackShortName(Hosting, C.Track, false, C.MaxLen), C.Short) << C.Track << " " << C.MaxLen;
    }
    Hosting.FXTracks[1].Name = u"Reverb Bus";
    EXPECT_EQ(GetFXTrackName(Hosting, 1, false), u"Reverb Bus");
    // Passing true asks for the generic name and passes over the user's own.
    EXPECT_EQ(GetFXTrackName(Hosting, 1, true), u"Канал: 1");
    EXPECT_EQ(GetFXTrackName(Hosting, 0, true), u"Мастер");
    EXPECT_EQ(GetFXTrackName(Hosting, 104, false), u"Текущий");
}

TEST_F(PluginSlots, TheBrowserFollowsTheLastTweakedParameter)
{
    TPluginRack Slot(Hosting, 2, 1);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID(RecorderFile, PlugClass_NativeEffect)), 0);
    // Drops whatever opening recorded, so the single call expected below belongs to the tweak.
    Links.Calls.clear();
    Slot.SetLastTweakedParamNum(3);
    Slot.SetLastTweakedParamNum(3);  // unchanged: nothing
    // A parameter's ID is the slot's base ID plus its number, so parameter 3 is Node + 3.
    const int32_t Node = Slot.GetRECEventID_Plugin();
    EXPECT_EQ(Links.Calls, std::vector<std::string>{"Effect " + std::to_string(Node) + " " + std::to_string(Node + 3)});
    // -1 stands for no parameter and must not move the browser.
    Slot.SetLastTweakedParamNum(-1);
    EXPECT_EQ(Links.Calls.size(), 1u);
}

TEST_F(PluginSlots, SlotIDsEncodeTrackAndSlotAndFindTheirPlugin)
{
    TPluginRack Slot(Hosting, 37, 9);
    // The track sits from bit 22 and the slot index from bit 16, which leaves six bits for the
    // slot and sixteen for the events inside it.
    EXPECT_EQ(Slot.RECEventID, 0x20000000 + (37 << 22) + (9 << 16));
    EXPECT_EQ(EncodeFXSlotID(37, 9), Slot.RECEventID - 0x20000000);
    int32_t Track = -1, Index = -1;
    // The added 0x1234 stays within the low sixteen bits, so decoding must drop it and still give
    // 104 and 9.
    DecodeFXSlotID(EncodeFXSlotID(104, 9) + 0x1234, Track, Index);
    EXPECT_EQ(Track, 104);
    EXPECT_EQ(Index, 9);

    TTestChannel Chan0(Hosting), Chan1(Hosting);
    Links.Channels = {&Chan0, &Chan1};
    EXPECT_EQ(GetPluginFromEventID(Hosting, Slot.RECEventID + 0x8000 + 5), &Slot);
    // IDs below 0x20000000 belong to channels, with the channel number from bit 16 up: 1 finds
    // Chan1, while 2 is past the two channels and gives null.
    EXPECT_EQ(GetPluginFromEventID(Hosting, (1 << 16) + 0x8000), &Chan1);
    EXPECT_EQ(GetPluginFromEventID(Hosting, 2 << 16), nullptr);
    EXPECT_EQ(GetPluginFromEventID(Hosting, 0x20000000 + (36 << 22)), nullptr);  // no slot object
    // Taken as a slot ID this would be track 128, for which null is returned.
    EXPECT_EQ(GetPluginFromEventID(Hosting, 0x40000000), nullptr);
}

TEST_F(PluginSlots, ASlotIsEnabledOnlyBySwitchTrackAndNotWhileClosing)
{
    TPluginRack Slot(Hosting, 3, 0);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    struct TCase {
        bool Auto, TrackOn, Closing, Enabled;
    } Cases[] = {
        {true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false},
    };
    // One slot goes through all the rows, so each row must also undo the result of the one before
    // it.
    for (const TCase& C : Cases) {
        Slot.Enabled_Auto = C.Auto;
        Hosting.FXTracks[3].EnablePlugins = C.TrackOn;
        Hosting.SlotClosing = C.Closing;
        // The argument doesn't decide the outcome: both values give the state that follows from
        // the switch, the track and the closing flag.
        for (bool Asked : {false, true}) {
            Slot.SetEnabled(Asked);
            EXPECT_EQ(Slot.Enabled.load(), C.Enabled);
            // A second SetEnabled must not list the slot twice, so the size is 1 and not 2.
            EXPECT_EQ(Hosting.FXTracks[3].EnabledPluginsT.size(), C.Enabled ? 1u : 0u);
        }
    }
    // The last row leaves the flag set; it is cleared before the slot is destroyed.
    Hosting.SlotClosing = false;
}

TEST_F(PluginSlots, InsertOnlyPluginsAreClosedOnMasterAndCurrentTrack)
{
    // Tracks 1 and 103 are the two ends of the insert range; 0 and 104 lie just outside it.
    for (int32_t Track : {0, 104, 1, 103}) {
        TPluginRack Slot(Hosting, Track, 2);
        // Opening reports 0 even where the plugin is then closed again, so only IsValid tells the
        // two outcomes apart.
        EXPECT_EQ(Slot.OpenPlugin(NativePluginID(InsertOnlyFile, PlugClass_NativeEffect)), 0);
        const bool Insert = Track >= 1 && Track <= 103;
        EXPECT_EQ(Slot.IsValid(), Insert) << Track;
        // Taking the boxes empties the store, so each round sees only its own.
        auto Boxes = TakeShownMessageBoxes();
        if (Insert)
            EXPECT_TRUE(Boxes.empty());
        else {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Caption, u"Warning");
            EXPECT_EQ(Boxes[0].Message, u"This plugin can be dropped only into insert tracks.");
        }
    }
}

TEST_F(PluginSlots, ClosingASlotResetsItsLookAndTrack)
{
    TPluginRack Slot(Hosting, 5, 1);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    EXPECT_EQ(Hosting.GlobalPluginList.Count(), 1);
    // Values other than the defaults, so that the resets after closing can be seen.
    Slot.IconIndex = 4;
    Slot.SetColor(0x0000FF);
    Slot.Latency = 64;
    Slot.ClosePlugin();
    EXPECT_EQ(Slot.IconIndex, 0);
    EXPECT_EQ(Slot.Color, DefaultPluginColor);
    EXPECT_EQ(Slot.Latency, 0);
    EXPECT_FALSE(Hosting.SlotClosing);
    EXPECT_TRUE(Hosting.FXTracks[5].EnabledPluginsT.empty());
    EXPECT_EQ(Hosting.GlobalPluginList.Count(), 0);
    // Slot names count from one, so index 1 is shown as 2.
    EXPECT_EQ(Slot.GetDefaultName(0), u"Слот 2");
    Hosting.FXTracks[5].Name = u"Vox";
    // With 8 passed, the track's own name is added in brackets.
    EXPECT_EQ(Slot.GetDefaultName(8), u"Слот 2 (Vox)");
    // The top byte of the small colour must be fully set, also after the reset.
    EXPECT_EQ((Slot.MiniColor >> 24), 0xFFu);
}

TEST_F(PluginSlots, ChannelOpeningAppliesThePluginsKind)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    EXPECT_EQ(Chan.GenType, 2);
    EXPECT_TRUE(Chan.WantGenRender);
    EXPECT_TRUE(Chan.CutByItself);
    EXPECT_EQ(Chan.MaxPoly, 0);
    // The list holds untyped pointers that readers cast back to TDSPPlugin, so a lookup has to
    // pass the address of that same base.
    EXPECT_EQ(Hosting.GenRenderList.IndexOf(static_cast<TDSPPlugin*>(&Chan)), 0);

    // Opened over the running plugin without closing it first: the old kind's render wish and list
    // entry must go.
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID("Generators/Generator/Generator.dll")), 0);
    EXPECT_EQ(Chan.GenType, 1);
    EXPECT_FALSE(Chan.WantGenRender);
    EXPECT_EQ(Hosting.GenRenderList.Count(), 0);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID("Generators/MIDIOut/MIDIOut.dll")), 0);
    EXPECT_TRUE(Chan.IsMIDIOut);
    Chan.ClosePlugin();
    EXPECT_FALSE(Chan.IsMIDIOut);
    // Closing has to silence the channel's voices; the links record that call.
    EXPECT_NE(std::find(Links.Calls.begin(), Links.Calls.end(), "KillPluginVoices"), Links.Calls.end());
}

TEST_F(PluginSlots, ListMembershipFollowsTheSlotsWishes)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    TDSPPlugin* Self = &Chan;
    // The four low bits run through all 16 combinations. Bits = 5, for example, sets GenRender and
    // On, so the channel belongs in the render list but not in the new-tick list.
    for (int32_t Bits = 0; Bits < 16; ++Bits) {
        const bool GenRender = Bits & 1, Threaded = Bits & 2, On = Bits & 4, NewTick = Bits & 8;
        Chan.WantGenRender = GenRender;
        Chan.IsTP = Threaded;
        Chan.Enabled = On;
        Chan.WantNewTick = NewTick;
        // Both MIDI wishes share bit 0 with GenRender, which is why their lists are compared with
        // GenRender below.
        Chan.WantMIDIIn = Chan.WantMIDITick = Bits & 1;
        Chan.AddToPlugLists();
        SCOPED_TRACE(Bits);
        EXPECT_EQ(Hosting.GenRenderList.IndexOf(Self) >= 0, GenRender && !Threaded);
        EXPECT_EQ(Hosting.ThreadedGenList.IndexOf(Self) >= 0, Threaded);
        // This list holds the plugin object itself, not the slot, and it also needs the slot to be
        // enabled.
        EXPECT_EQ(Hosting.NewTickList.IndexOf(Chan.BrivoPlug) >= 0, On && NewTick);
        EXPECT_EQ(Hosting.MIDIInPluginList.IndexOf(Self) >= 0, GenRender);
        EXPECT_EQ(Hosting.MIDITickPluginList.IndexOf(Self) >= 0, GenRender);
        // A channel found in both lists would be rendered twice per buffer, so it may stand in one
        // of them at most.
        EXPECT_LE(Hosting.GenRenderList.Count() + Hosting.ThreadedGenList.Count(), 1);
    }
    // An effect slot never enters the generator lists.
    TPluginRack Slot(Hosting, 1, 0);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    // The wish is forced on to show that the kind of slot decides, not the flag.
    Slot.WantGenRender = true;
    Slot.AddToPlugLists();
    EXPECT_EQ(Hosting.GenRenderList.IndexOf(static_cast<TDSPPlugin*>(&Slot)), -1);
}

TEST_F(PluginSlots, SmartDisableNeedsTheOptionAPluginAndARenderingGenerator)
{
    // The first row meets every condition; each later one changes the option, the offline flag or
    // the plugin.
    struct TCase {
        const char* File;
        bool Option, Offline, CanSD;
    } Cases[] = {
        {"Generators/Tone/Tone.dll", true, false, true},
        {"Generators/Tone/Tone.dll", false, false, false},
        {"Generators/Tone/Tone.dll", true, true, false},
        {"Generators/Voices/Voices.dll", true, false, false},
        {"Generators/NoSmartDisable/NoSmartDisable.dll", true, false, false},
        {"Generators/NoMixerOutput/NoMixerOutput.dll", true, false, false},
        {"Generators/Nowhere/Nowhere.dll", true, false, false},
    };
    Hosting.Song.Loading = true;  // no boxes for the missing one
    for (const TCase& C : Cases) {
        TTestChannel Chan(Hosting);
        // The result isn't checked, because the Nowhere row is meant to fail.
        Chan.OpenPlugin(NativePluginID(C.File));
        Hosting.Settings.SmartDisable = C.Option;
        Hosting.Song.OfflineRendering = C.Offline;
        EXPECT_EQ(Chan.CanSDNow(), C.CanSD) << C.File;
        // Wanting smart disable takes effect only where CanSDNow allows it.
        Chan.SetWantSD(true);
        EXPECT_EQ(Chan.IsSD.load(), C.CanSD);
        // 4 * 44100 = 176400 samples, four seconds at the rig's rate, set even when smart disable
        // was refused.
        EXPECT_EQ(Chan.SDCounter.load(), 4 * 44100);  // starts asleep
        Chan.AbortSD();
        EXPECT_EQ(Chan.SDCounter.load(), 0);
    }
    TPluginRack Slot(Hosting, 1, 0);
    Hosting.Settings.SmartDisable = true;
    Hosting.Song.OfflineRendering = false;
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    EXPECT_TRUE(Slot.CanSDNow());  // effects need not render by themselves
}

TEST_F(PluginSlots, ThreadedProcessingNeedsSupportAndTheOption)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(ToneFile)), 0);
    // The wish is on by default for a channel, so support alone is enough to move it from the
    // render list to the threaded one.
    Chan.SetCanTP(true);
    EXPECT_TRUE(Chan.IsTP);
    EXPECT_EQ(Hosting.ThreadedGenList.Count(), 1);
    EXPECT_EQ(Hosting.GenRenderList.Count(), 0);
    EXPECT_EQ(Rig.Posts.DebugLog.back(), "Threaded generator(s): 1");
    Chan.SetWantTP(false);
    EXPECT_FALSE(Chan.IsTP);
    EXPECT_EQ(Hosting.GenRenderList.Count(), 1);
    EXPECT_EQ(Rig.Posts.DebugLog.back(), "Threaded generator(s): 0");
    // The global option overrides both support and wish.
    Hosting.Settings.MultithreadedGenerators = false;
    Chan.SetWantTP(true);
    EXPECT_FALSE(Chan.IsTP);
    Hosting.Settings.MultithreadedGenerators = true;
    Chan.SetWantTP(true);
    // Closing withdraws support as well, since that belongs to the plugin and not to the channel.
    Chan.ClosePlugin();
    EXPECT_FALSE(Chan.IsTP);
    EXPECT_FALSE(Chan.CanTP);
    EXPECT_EQ(Hosting.ThreadedGenList.Count(), 0);

    // With the mixer option off every effect slot is processed outside its track's lock.
    TPluginRack Slot(Hosting, 1, 0);
    Slot.SetWantTP(true);
    EXPECT_FALSE(Slot.IsTP);
    Hosting.Settings.MultithreadedMixer = false;
    // Even a false wish gives IsTP here, so the option alone decides.
    Slot.SetWantTP(false);
    EXPECT_TRUE(Slot.IsTP);
}

TEST_F(PluginSlots, OtherFormatsGoThroughTheWrapperWhichIsNotShipped)
{
    TPluginRack Slot(Hosting, 1, 0);
    TPluginID VST;
    VST.Name = "Some Synth";
    VST.FileName = "/opt/vst/Some Synth.dll";
    VST.PlugClass = PlugClass_VSTEffect;
    // A foreign format opens the wrapper in its place. No wrapper is found, so the call fails with
    // one box, and the last ID names the wrapper rather than the synth.
    EXPECT_EQ(Slot.OpenPlugin(VST), PluginError_NotLoaded);
    EXPECT_EQ(TakeShownMessageBoxes().size(), 1u);
    EXPECT_EQ(Hosting.LastPluginID.Name, "Brivo Wrapper");
}

TEST_F(PluginSlots, TheWrapperIsToldWhichPluginToLoad)
{
    // A program folder whose wrapper is the recorder.
    const std::filesystem::path Root = std::filesystem::temp_directory_path() / ("vn_wrapper_" + std::to_string(getpid()));
    const std::filesystem::path Folder = Root / "Plugins/Brivo/Effects/Brivo Wrapper";
    std::filesystem::create_directories(Folder);
    // The recorder library is linked under the wrapper's file name, so the slot loads it as the
    // wrapper and its call log shows what it was told.
    std::filesystem::create_symlink(std::string(VN_TEST_PLUGINS) + "Generators/Recorder/Recorder_x64.so",
                                    Folder / "Brivo Wrapper_x64.so");
    const auto SavedDir = std::filesystem::current_path();
    const std::u16string SavedFolder = ProgramFolder;
    // This global decides where the wrapper is looked for. It ends in a slash and has to be put
    // back for later tests.
    ProgramFolder = Utf8ToUtf16(Root.string() + "/");
    {
        // The inner scope destroys the slot before the folder it loaded from is removed.
        TPluginRack Slot(Hosting, 1, 0);
        TPluginID VST3;
        VST3.Name = "Some Synth";
        VST3.FileName = "/opt/vst3/Some Synth.vst3";
        VST3.PlugClass = PlugClass_VST3Effect;
        VST3.ID = 0x1122334455667788;
        EXPECT_EQ(Slot.OpenPlugin(VST3), 0);
        EXPECT_EQ(Slot.OrigPluginName, u"Brivo Wrapper");
        TCallLog* Log = RecorderLog(Slot);
        ASSERT_NE(Log, nullptr);
        int32_t Wraps = 0;
        // Counts message 8 with a non-null value, which carries the wrap record. Exactly one is
        // expected, as a second would name the plugin twice.
        for (int32_t I = 0; I < Log->Count; ++I)
            if (Log->Calls[I].Slot == 1 && Log->Calls[I].Args[0] == 8 && Log->Calls[I].Args[2] != 0)
                ++Wraps;
        EXPECT_EQ(Wraps, 1);
    }
    ProgramFolder = SavedFolder;
    std::filesystem::current_path(SavedDir);
    std::filesystem::remove_all(Root);
}

// Keeps the record message 8 points at.
class TWrapperFake : public TTestPlug {
public:
    TWrapperFake() : TTestPlug(nullptr, 0, 0) {}
    intptr_t Dispatcher(intptr_t ID, intptr_t, intptr_t Value) override
    {
        // The record is copied during the call, so the sender needn't keep it alive afterwards.
        if (ID == 8)
            std::memcpy(Record, reinterpret_cast<const void*>(Value), sizeof(Record));
        return 0;
    }
    // 4 + 8 + 8 + 8 = 28 bytes: class, two pointers and the ID, without padding.
    uint8_t Record[28] = {};
};

TEST_F(PluginSlots, TheWrapRecordIsPacked)
{
    TPluginRack Slot(Hosting, 1, 0);
    TWrapperFake Fake;
    // The fake is put in directly, so no library is opened and only WrapPlugin's message arrives.
    Slot.BrivoPlug = &Fake;
    Slot.PluginType = PluginType_Native;
    TPluginID ID;
    ID.Name = "Name";
    ID.FileName = "File";
    ID.PlugClass = PlugClass_VSTGenerator;
    ID.ID = -2;
    Slot.WrapPlugin(ID, false);
    int32_t Class;
    const char *Name, *File;
    int64_t Id;
    std::memcpy(&Class, Fake.Record, 4);
    // The fields lie at 0, 4, 12 and 20, where normal alignment would move the name to 8. They are
    // copied out because reading unaligned fields directly isn't valid C++.
    std::memcpy(&Name, Fake.Record + 4, 8);
    std::memcpy(&File, Fake.Record + 12, 8);
    std::memcpy(&Id, Fake.Record + 20, 8);
    EXPECT_EQ(Class, 4);
    // Compares addresses, not text: the record points into the ID's own strings, so the ID must
    // outlive the call.
    EXPECT_EQ(Name, ID.Name.c_str());
    EXPECT_EQ(File, ID.FileName.c_str());
    EXPECT_EQ(Id, -2);
    // Fake is destroyed before Slot, so it is detached first; otherwise the slot's destructor
    // would find a dead plugin.
    Slot.BrivoPlug = nullptr;
    Slot.PluginType = PluginType_None;
}

TEST_F(PluginSlots, AMissingPluginWarnsOncePerLoad)
{
    // Choice is the index of the pressed button: 0 opens the web search, 1 the catalogue.
    Links.Choice = 0;
    ShowMissingPluginWarning(Hosting, u"Fat Synth");
    ShowMissingPluginWarning(Hosting, u"Fat Synth");
    ASSERT_EQ(Links.Warnings.size(), 1u);
    EXPECT_EQ(Links.Warnings[0],
              u"Warning|The |Fat Synth| plugin could not be found.\r\r"
              u"This is not a serious error, the project will continue loading normally and the plugin will be ignored."
              u"\r\rYou will not be notified about further missing instances of this plugin in this project.");
    EXPECT_EQ(Links.WarningButtons, (std::vector<std::u16string>{u"Find it on &Google", u"Find it at &KVR"}));
    ASSERT_EQ(Links.OpenedURLs.size(), 1u);
    // The spaces become plus signs and the name is put in quotes, written as %22.
    EXPECT_EQ(Links.OpenedURLs[0], Hosting.Settings.WebSearchURL + u"vst+plugin+%22Fat+Synth%22");
    Links.Choice = 1;
    ShowMissingPluginWarning(Hosting, u"Thin Synth");
    EXPECT_EQ(Links.OpenedURLs.back(), Hosting.Settings.CatalogueSearchURL + u"Thin+Synth");

    Hosting.Song.Loading = true;
    AddMissingPluginName(Hosting, u"C:/Plugins/Fat.dll");
    // Only the file name counts, without folder or case, so this is the same plugin as the line
    // above and isn't added.
    AddMissingPluginName(Hosting, u"D:\\Other\\FAT.DLL");
    EXPECT_EQ(Hosting.MissingPluginFileList.Count(), 1);
    // Names are collected only while a project loads.
    Hosting.Song.Loading = false;
    AddMissingPluginName(Hosting, u"Other.dll");
    EXPECT_EQ(Hosting.MissingPluginFileList.Count(), 1);
}

TEST_F(PluginSlots, BroadcastsReachEveryOpenedNativePlugin)
{
    TTestChannel Chan(Hosting);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);
    // A slot without a plugin stands among the receivers and must simply be passed over.
    TPluginRack Empty(Hosting, 2, 0);
    TCallLog* Log = RecorderLog(Chan);
    // Forgets the messages from opening, so that each of the four broadcasts accounts for one
    // entry.
    Log->Count = 0;
    DispatchToNativePlugins(Hosting, 25, 0, 0);
    SetEnabledStateAllPlugins(Hosting, 0);
    UpdatePlayingAllPlugins(Hosting);
    RelocateAllPlugins(Hosting);
    ASSERT_EQ(Log->Count, 4);
    EXPECT_EQ(Log->Calls[0].Args[0], 25);
    EXPECT_EQ(Log->Calls[1].Args[0], 11);
    EXPECT_EQ(Log->Calls[2].Args[0], 12);
    EXPECT_EQ(Log->Calls[3].Args[0], 13);
}

TEST_F(PluginSlots, TheSlotButtonRenamesOrTogglesTheEditor)
{
    TPluginRack Slot(Hosting, 1, 0);
    Slot.MenuBtnMouseDown(false, 0, 0);  // an empty slot does nothing
    EXPECT_EQ(Links.LastWindow, nullptr);
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Gain/Gain.dll", PlugClass_NativeEffect)), 0);
    Slot.MenuBtnMouseDown(false, 0, 0);
    ASSERT_NE(Links.LastWindow, nullptr);
    EXPECT_TRUE(Links.LastWindow->Visible());
    Slot.MenuBtnMouseDown(false, 0, 0);
    EXPECT_FALSE(Links.LastWindow->Visible());

    // The fake dialog fills in a colour and icon even when cancelled, so the slot must keep its
    // own values when the answer is false.
    Slot.MenuBtnMouseDown(true, 10, 20);  // cancelled
    EXPECT_EQ(Slot.PluginName, u"");
    Links.NewName = u"Crunch";
    Slot.MenuBtnMouseDown(true, 10, 20);
    // The plugin's own name, Gain, is offered because the slot has no name of its own yet.
    EXPECT_EQ(Links.Renames.back(), u"Plugin name|Gain|System/Config/NamePresets_MixerSlot.txt|4");
    EXPECT_EQ(Slot.PluginName, u"Crunch");
    EXPECT_EQ(Slot.Color, 0x123456);
    EXPECT_EQ(Slot.IconIndex, 7);
}

TEST_F(PluginSlots, OnlyAFocusedNativePluginAnswersADispatch)
{
    TTestChannel Chan(Hosting);
    EXPECT_EQ(DispatchToFocusedPlugin(Hosting, 77, 0, 0), 0);
    ASSERT_EQ(Chan.OpenPlugin(NativePluginID(RecorderFile)), 0);
    Links.Focused = &Chan;
    EXPECT_EQ(GetFocusedPlugin(Hosting), &Chan);
    EXPECT_EQ(DispatchToFocusedPlugin(Hosting, 77, 0, 0), 78);  // the recorder answers id + 1
    // The links outlive the channel, so the pointer is cleared before the channel goes.
    Links.Focused = nullptr;
}

} // namespace
