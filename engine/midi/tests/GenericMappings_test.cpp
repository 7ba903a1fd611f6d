// The generic controller mappings: the mapping folder read and written, links by window and by
// controller id, resolution against the focused window, and the message path's last chance.
#include "engine/midi/GenericMappings.h"
#include "engine/midi/GenericMappingTargets.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIControllerTypes.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIProcessParams.h"
#include "engine/midi/tests/MIDIProcessRecordingLinks.h"
#include "platform/win/CodePage.h"
#include "platform/win/PICriticalSection.h"
#include "testing/RealtimeTrap.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Mixer links keep the whole event id as their parameter, unlike channel links, which keep a small
// number to be added to the focused channel's base.
constexpr int32_t MixerParam = 536870919;
constexpr int32_t BuiltInPort = 5;

std::string ReadText(const std::string& File)
{
    std::ifstream In(File, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// The focus, the plugins and the mixer lock as the tests set them; the lock is a real one
// whose entries are counted.
class TFocusDouble : public TGenericMappingLinks {
public:
    TMappingFocus GetFocusedMappingTarget() override { return Focus; }
    // Exactly one event id belongs to a plugin, the one in PluginEventID; its default of -1 means
    // that no plugin exists. Other ids return false and leave Plugin untouched.
    bool GetPluginFromEventID(int32_t ID, TEventPlugin& Plugin) override
    {
        if (ID != PluginEventID)
            return false;
        Plugin = {u"Sparkle", PluginNative};
        return true;
    }
    // Counts after the lock is taken. A thread that enters Lock directly is not counted, so
    // LockCount shows how often the mapping code itself asked for the lock.
    void EnterMixLock() override
    {
        Lock.Enter();
        ++LockCount;
    }
    void LeaveMixLock() override { Lock.Leave(); }

    TMappingFocus Focus;
    int32_t PluginEventID = -1;
    bool PluginNative = false;
    TPICriticalSection Lock;
    std::atomic<int32_t> LockCount = 0;
};

// Each test works on its own copy of the fixture folder, so it may rename, delete and overwrite
// files without touching the test data or another test.
class GenericMappingFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(std::string(VN_TEST_DATA) + "/mappings", Temp.Folder, fs::copy_options::recursive);
    }
    std::u16string Folder() const { return Utf8ToUtf16(Temp.Slashed()); }
    std::string LocalFile(int32_t Port) const { return Temp.Path("local/Port " + std::to_string(Port) + ".vnmapping"); }
    // Puts the built-in controller on port 5. The name is written in another case than the one the
    // first test looks up, so the search must ignore case for the preset's links to appear.
    std::vector<TGenericMappingInput> Inputs() const
    {
        return {{BuiltInPort, FindCtrlTypeByName("korg MICROKONTROL")}};
    }

    vntest::TTempFolder Temp;
};

TEST_F(GenericMappingFiles, TheFixtureFolderReadsAsTheFormatSays)
{
    // Checked first, because with an unknown controller type the port 5 rows below would fail
    // without showing why.
    ASSERT_GE(FindCtrlTypeByName("Korg microKONTROL"), 0);
    TGenericMidiMapping M;
    M.LoadFromPath(Folder(), Inputs());

    struct TCase {
        const char* What;
        int32_t Port, Channel, Control;
        const char16_t* Window; // nullptr: no link of that id
        int32_t WindowID, Param;
        const char16_t* Formula; // nullptr: none
        bool Smoothing;
        int32_t SmoothSpeed;
    };
    // Channels and ids here count from 0, so a channel clamped up is 15. A control of 70000 cut to
    // 16 bits would be 70000 - 65536 = 4464; that row makes sure no link turned up under the
    // wrapped number. On port 5 a user link on channel 0 takes the place of the preset's link for
    // the same target, while one on channel 3 leaves the preset's link on channel 2 beside it.
    const TCase Cases[] = {
        {"port -1 is read", -1, 0, 1, u"special", 6, -3, nullptr, true, 100},
        {"port 256 and \"abc\" are skipped", -1, 0, 2, nullptr, 0, 0, nullptr, false, 0},
        {"version 2.0 is skipped", 3, 0, 3, nullptr, 0, 0, nullptr, false, 0},
        {"mainform, windowid 1, channel clamped up, \"INPUT\"", 4, 15, 4, u"channelsettings", 7, 268435460, nullptr, true, 469},
        {"channel clamped down, a bad smoothspeed keeps the default", 4, 0, 5, u"channelsettings", 2, 6, u"1-Input", false, 469},
        {"a control over 16 bits is no link", 4, 0, 70000 & 0xFFFF, nullptr, 0, 0, nullptr, false, 0},
        {"the user link replacing the built-in one", 5, 0, 20, u"mixer", 0, MixerParam, nullptr, false, 469},
        {"the replaced built-in link", 5, 0, 10, nullptr, 0, 0, nullptr, false, 0},
        {"a user link on another channel", 5, 3, 21, u"channelsettings", 2, 5, nullptr, false, 469},
        {"the built-in link it leaves", 5, 2, 11, u"channelsettings", 2, 5, nullptr, false, 469},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        // Looks up by id alone, so the window, its identifier and the parameter are results to
        // compare and not part of the search.
        const TGenericMidiLink* L = M.FindLinkForID(MakeGenericLinkID(C.Port, C.Channel, C.Control), u"", -1, -1);
        if (!C.Window) {
            EXPECT_EQ(L, nullptr);
            continue;
        }
        ASSERT_NE(L, nullptr);
        EXPECT_EQ(L->WindowName(), C.Window);
        EXPECT_EQ(L->WindowIdentifier, C.WindowID);
        EXPECT_EQ(L->WindowParameter, C.Param);
        // A missing formula compares as an empty text, so a row with no formula also fails if a
        // plain "INPUT" was compiled into one.
        EXPECT_EQ(L->MapFormulaEval ? L->MapFormulaEval->Text() : u"", C.Formula ? C.Formula : u"");
        EXPECT_EQ(L->UseSmoothing, C.Smoothing);
        EXPECT_EQ(L->SmoothSpeed, C.SmoothSpeed);
    }
    // Six rows above expect a link, and the totals must match: a seventh would have come from a
    // file or an entry that should be skipped. Both lists hold the same links here, since each has
    // a port.
    EXPECT_EQ(M.Links.Count(), 6);
    EXPECT_EQ(M.LinksByPort.Count(), 6);
    EXPECT_EQ(M.FindLinkForWindow(u"mixer", MixerParam)->Kind, gmlPort);
}

TEST_F(GenericMappingFiles, OnlyTheUsedPortsFilesAreRead)
{
    TGenericMidiMapping M;
    // Must be set before the load, which uses it to choose the files. Left alone, as in the other
    // tests, it limits nothing. The limit covers the preset too: its controller sits on port 5, so
    // its links don't appear.
    M.UsedMidiPorts = {4};
    M.LoadFromPath(Folder(), Inputs());
    EXPECT_EQ(M.Links.Count(), 2); // port 4's; the built-in controller is on port 5
    for (int32_t I = 0; I < M.Links.Count(); ++I)
        EXPECT_EQ(GenericLinkPort(M.Links.Link(I)->ID), 4);
}

TEST_F(GenericMappingFiles, WrittenFilesReadBackAndWriteTheSameBytes)
{
    TGenericMidiMapping M;
    M.LoadFromPath(Folder(), Inputs());
    ASSERT_TRUE(M.SaveToPath(Folder()));
    std::map<int32_t, std::string> Written;
    // These are the ports whose user files gave links.
    for (int32_t Port : {-1, 4, 5})
        Written[Port] = ReadText(LocalFile(Port));
    const std::string& First = Written[4];
    EXPECT_EQ(First.find("INPUT"), std::string::npos) << "a formula \"input\" is no formula";
    EXPECT_NE(First.find("<formula>1-Input</formula>"), std::string::npos);
    EXPECT_NE(First.find("<window><![CDATA[channelsettings]]></window>"), std::string::npos);
    EXPECT_EQ(First.find("<?xml"), 0u);

    // A second, empty mapping reads what the first one wrote. Equal bytes after its own save show
    // that reading and writing lose nothing, and the equal count that no link is dropped or
    // doubled on the way.
    TGenericMidiMapping Again;
    Again.LoadFromPath(Folder(), Inputs());
    ASSERT_TRUE(Again.SaveToPath(Folder()));
    for (const auto& [Port, Text] : Written)
        EXPECT_EQ(ReadText(LocalFile(Port)), Text) << Port;
    EXPECT_EQ(Again.Links.Count(), M.Links.Count());
    // Saving writes to the local folder; the presets' folder must gain no port file.
    EXPECT_FALSE(fs::exists(Temp.Path("controller presets/Port 5.vnmapping")));
}

TEST_F(GenericMappingFiles, SavingDeletesAnEmptiedPortsFileButNeverASkippedOne)
{
    TGenericMidiMapping M;
    M.LoadFromPath(Folder(), Inputs());
    const std::string Skipped = ReadText(LocalFile(3));
    // This is port -1's single link, so the port becomes empty and its file has to go. Port 3 has
    // no links in the mapping either, but because its version was refused. An empty port is
    // therefore not enough reason to delete: the file must have been read as well.
    M.DeleteLink(M.FindLinkForID(MakeGenericLinkID(-1, 0, 1), u"", -1, -1));
    ASSERT_TRUE(M.SaveToPath(Folder()));

    EXPECT_FALSE(fs::exists(LocalFile(-1)));
    EXPECT_EQ(ReadText(LocalFile(3)), Skipped) << "a file that was never read is left alone";
    EXPECT_TRUE(fs::exists(Temp.Path("local/Port 256.vnmapping")));
    EXPECT_TRUE(fs::exists(LocalFile(4)));
    EXPECT_TRUE(fs::exists(LocalFile(5)));
}

TEST_F(GenericMappingFiles, AFileIsWrittenUnderTheNameItHasOnDisk)
{
    // File names are matched in any case, but the save must reuse the name found. Writing "Port
    // 4.vnmapping" beside the renamed file would leave two files for one port, and the next load
    // would meet both.
    fs::rename(LocalFile(4), Temp.Path("local/port 4.VNMAPPING"));
    TGenericMidiMapping M;
    M.LoadFromPath(Folder(), Inputs());
    EXPECT_EQ(M.Links.Count(), 6);
    ASSERT_TRUE(M.SaveToPath(Folder()));
    EXPECT_FALSE(fs::exists(LocalFile(4)));
    EXPECT_TRUE(fs::exists(Temp.Path("local/port 4.VNMAPPING")));
}

TEST_F(GenericMappingFiles, ASaveThatCannotWriteSaysSo)
{
    TGenericMidiMapping M;
    M.LoadFromPath(Folder(), Inputs());
    // With a plain file in the folder's place the folder can't be created, which fails for every
    // user, whatever their rights. The stream is a temporary, so its text is written and closed
    // before the save runs.
    fs::remove_all(Temp.Path("local"));
    std::ofstream(Temp.Path("local")) << "a file where the folder was";
    std::string Reason;
    EXPECT_FALSE(M.SaveToPath(Folder(), Reason));
    // The reason names the path that failed, in quotes, followed by the system's own message for
    // the error.
    EXPECT_EQ(Reason, "\"" + Temp.Path("local") + "/\": " + std::make_error_code(std::errc::file_exists).message());
    EXPECT_EQ(ReadText(Temp.Path("local")), "a file where the folder was");
}

TEST_F(GenericMappingFiles, BuiltInLinksOfAnAbsentControllerNeverFireOnPort24)
{
    // Port -1000's 32-bit ids are port 24's.
    ASSERT_EQ(MakeControlID(AbsentCtrlPort, 0, 10), MakeControlID(24, 0, 10));
    // Without user files the preset's links are the only ones left, so a match on port 24 could
    // come from nowhere else.
    fs::remove_all(Temp.Path("local"));
    TFocusDouble Focus;
    Focus.Focus.WindowName = u"mixer";
    TGenericMappings Mappings(Focus);
    // No inputs are given, so the preset's controller is on no port and its links get
    // AbsentCtrlPort.
    Mappings.LoadGenericMappings(Folder(), true, {});

    TGenericMidiMapping& M = *Mappings.Mapping();
    const TGenericMidiLink* Absent = M.FindLinkForWindow(u"mixer", MixerParam);
    ASSERT_NE(Absent, nullptr) << "the link is still listed";
    EXPECT_EQ(GenericLinkPort(Absent->ID), AbsentCtrlPort);
    EXPECT_EQ(Mappings.FindIDForMIDIEvent(MakeControlID(24, 0, 10)), NoLinkTarget);
    TGenericMidiLink* Link;
    EXPECT_EQ(FindIDAndLinkForMIDIEvent(M, Focus.Focus, MakeGenericLinkID(24, 0, 10), Link), NoLinkTarget);
    // The list used for matching messages takes links with a port only. That keeps the absent
    // controller's links from matching, although Links still holds them for the window.
    for (int32_t I = 0; I < M.LinksByPort.Count(); ++I)
        EXPECT_TRUE(M.LinkByPort(I)->HasPort());
}

TEST_F(GenericMappingFiles, ALoadTakesTheMixerLockOnceForTheSwapWhileTheAudioThreadReads)
{
    TFocusDouble Focus;
    TGenericMappings Mappings(Focus);
    Mappings.LoadGenericMappings(Folder(), false, Inputs());
    // The first load took the lock too; the count starts again so that just the second load is
    // measured.
    Focus.LockCount = 0;

    std::atomic<bool> Stop = false;
    std::atomic<int32_t> Reads = 0;
    // Plays the audio thread: it walks the links and evaluates their formulas under the realtime
    // trap while the main thread loads.
    std::thread Audio([&] {
        vntest::AudioThreadScope Scope;
        while (!Stop) {
            Focus.Lock.Enter();
            // The pointer is fetched inside the lock and dropped before leaving it. The load swaps
            // the mapping under the same lock, so a pointer kept from an earlier round could refer
            // to one that is gone.
            TGenericMidiMapping* M = Mappings.Mapping();
            for (int32_t I = 0; I < M->LinksByPort.Count(); ++I)
                EvaluateLinkFormula(M->LinkByPort(I)->MapFormulaEval, 0.25f);
            Focus.Lock.Leave();
            ++Reads;
        }
    });
    // Waits for the first full round, so the load really runs beside a reading thread.
    while (Reads == 0)
        std::this_thread::yield();
    Mappings.LoadGenericMappings(Folder(), true, Inputs());
    Stop = true;
    Audio.join();

    // One entry means the files are read and parsed outside the lock, and the audio thread waits
    // for the swap alone.
    EXPECT_EQ(Focus.LockCount, 1);
    EXPECT_EQ(Mappings.Mapping()->Links.Count(), 6);
}

// Links made in code: two windows share one id; the channel's settings and the global controls
// are the fall-backs.
class GenericMappingResolution : public ::testing::Test {
protected:
    // Three of the four links answer to Shared, so the focused window must decide between them.
    // ChannelOnly has one link, which other windows can reach just by falling back.
    void SetUp() override
    {
        M.AddLink(gmlPort, u"mixer", MixerParam, gmwMixer, Shared, -1);
        M.AddLink(gmlPort, u"Sparkle", 12, gmwGenerator, Shared, -1);
        M.AddLink(gmlPort, u"channelsettings", 7, gmwChannel, ChannelOnly, -1);
        M.AddLink(gmlPort, u"kv720", 260, gmwBassSynth, Shared, -1);
    }
    int32_t Resolve(const TMappingFocus& Focus, TGenericLinkID ID)
    {
        TGenericMidiLink* Link;
        return FindIDAndLinkForMIDIEvent(M, Focus, ID, Link);
    }

    const TGenericLinkID Shared = MakeGenericLinkID(0, 0, 7);
    const TGenericLinkID ChannelOnly = MakeGenericLinkID(0, 1, 8);
    TGenericMidiMapping M;
};

TEST_F(GenericMappingResolution, TheFocusedWindowDecidesThenTheChannelThenTheGlobalControls)
{
    // The fields are the window name, whether there is a channel and its base id, whether it is a
    // bass synth, then whether there is a plugin and its base id.
    TMappingFocus Mixer{u"mixer"};
    TMappingFocus Generator{u"sparkle", true, 0x30000, false, true, 0x38000};
    TMappingFocus RackPlain{u"channelsettings", true, 0x20000};
    TMappingFocus RackBassSynth{u"kv720", true, 0x50000, true};
    TMappingFocus Main{u"channelsettings"};
    struct TCase {
        const char* What;
        TMappingFocus Focus;
        TGenericLinkID ID;
        int32_t Expected;
    };
    // The result is the base id plus the link's parameter. For the generator, Shared finds the
    // plugin's own link and gives 0x38000 + 12; ChannelOnly has no link in that window, so the
    // channel's settings answer with 0x30000 + 7. Without a channel nothing is added and the bare
    // 7 comes back.
    const TCase Cases[] = {
        {"the mixer's link", Mixer, Shared, MixerParam},
        {"the plugin's link (name in any case)", Generator, Shared, 0x38000 + 12},
        {"the bass synth's link", RackBassSynth, Shared, 0x50000 + 260},
        {"a plugin channel falls back to its settings", Generator, ChannelOnly, 0x30000 + 7},
        {"a bass-synth channel too", RackBassSynth, ChannelOnly, 0x50000 + 7},
        {"the rack's channel", RackPlain, ChannelOnly, 0x20000 + 7},
        {"the main window has no channel", Main, ChannelOnly, 7},
        {"the mixer has no channel settings", Mixer, ChannelOnly, NoLinkTarget},
        {"no focus", TMappingFocus{}, Shared, NoLinkTarget},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Resolve(C.Focus, C.ID), C.Expected) << C.What;

    // A special link stands for the whole program, so its parameter is the target itself and no
    // base is added. It is the last fall-back and works even with no window in focus.
    M.AddLink(gmlPort, u"special", -5, gmwSpecial, ChannelOnly, -1);
    EXPECT_EQ(Resolve(Mixer, ChannelOnly), -5) << "with a global link the mixer finds it";
    EXPECT_EQ(Resolve(TMappingFocus{}, ChannelOnly), -5);
}

TEST_F(GenericMappingResolution, LinksByIdStaySortedAndUpdatesStayOne)
{
    // The window, parameter and id already exist, so the link is updated in place. With the two
    // links below, the four from SetUp become six, not seven.
    M.AddLink(gmlPort, u"mixer", MixerParam, gmwMixer, Shared, -1); // the same key again
    M.AddLink(gmlPort, u"channelsettings", 3, gmwChannel, MakeGenericLinkID(-1, 15, 0), -1);
    M.AddLink(gmlPort, u"special", -2, gmwSpecial, MakeGenericLinkID(255, 15, 0xFFFF), -1);
    EXPECT_EQ(M.Links.Count(), 6);
    ASSERT_EQ(M.LinksByPort.Count(), 6);
    for (int32_t I = 1; I < M.LinksByPort.Count(); ++I)
        EXPECT_LE(M.LinkByPort(I - 1)->ID, M.LinkByPort(I)->ID);
    // Equal ids keep the order they came in.
    EXPECT_EQ(M.FindLinkForID(Shared, u"", -1, -1)->WindowName(), u"mixer");
    // The name matches in any case, and the parameter picks one of the links that share the id;
    // 261 belongs to none of them, so that search gives null.
    EXPECT_EQ(M.FindLinkForID(Shared, u"KV720", 260, gmwBassSynth)->WindowParameter, 260);
    EXPECT_EQ(M.FindLinkForID(Shared, u"kv720", 261, -1), nullptr);

    // A deleted link must leave both lists together; one left in LinksByPort would still be found
    // by incoming messages.
    M.DeleteLink(M.FindLink(u"mixer", Shared));
    EXPECT_EQ(M.Links.Count(), 5);
    EXPECT_EQ(M.LinksByPort.Count(), 5);
    EXPECT_EQ(M.FindLink(u"mixer", Shared), nullptr);
}

TEST_F(GenericMappingResolution, ABuiltInLinkGoesOnlyForAUserLinkOnItsPortAndChannel)
{
    TGenericMidiMapping B;
    const int32_t Type = 3;
    // The last argument is the controller type, which a preset link needs; user links pass -1.
    B.AddLink(gmlCtrlType, u"mixer", MixerParam, gmwMixer, MakeGenericLinkID(2, 4, 10), Type);
    B.AddLink(gmlPort, u"mixer", MixerParam, gmwMixer, MakeGenericLinkID(2, 5, 11), -1);
    EXPECT_EQ(B.Links.Count(), 2) << "another channel";
    B.AddLink(gmlPort, u"mixer", MixerParam, gmwMixer, MakeGenericLinkID(2, 4, 12), -1);
    EXPECT_EQ(B.Links.Count(), 3) << "the window's port link is found first: the built-in one stays";
    // The same two links as above, without the one on channel 5 between them. Now the search for
    // the window's link meets the preset's, and port 2 and channel 4 agree, so the user link
    // replaces it although the controllers are 10 and 12. The outcome thus depends on the links
    // already there.
    TGenericMidiMapping C;
    C.AddLink(gmlCtrlType, u"mixer", MixerParam, gmwMixer, MakeGenericLinkID(2, 4, 10), Type);
    C.AddLink(gmlPort, u"mixer", MixerParam, gmwMixer, MakeGenericLinkID(2, 4, 12), -1);
    ASSERT_EQ(C.Links.Count(), 1);
    EXPECT_EQ(C.Links.Link(0)->Kind, gmlPort);
    EXPECT_EQ(C.LinksByPort.Count(), 1);
}

TEST(GenericMappingTargets, EventIdsGiveTheirWindowTargets)
{
    TFocusDouble Links;
    Links.PluginEventID = 0x20408000; // a mixer slot
    struct TCase {
        int32_t EventID;
        bool Native;
        TWindowTarget Expected;
    };
    // Channel events lose their channel: 0x30000 + 7 becomes parameter 7. Global, special and
    // mixer events keep the whole id. The mixer slot 0x20408000 is an effect's parameter 0 when
    // its plugin is native, and otherwise an ordinary mixer control. 0x8005 has no target, because
    // the plugin set here is not at 0x38000.
    const TCase Cases[] = {
        {0x30000 + 260, false, {gmwBassSynth, 260, u"kv720"}},
        {0x30000 + 7, false, {gmwChannel, 7, u"channelsettings"}},
        {0x30000 + 0x8005, false, {0, 0, u""}},
        {0x10000005, false, {gmwGlobal, 0x10000005, u"channelsettings"}},
        {-9, false, {gmwSpecial, -9, u"special"}},
        {0x20408003, false, {gmwMixer, 0x20408003, u"mixer"}},
        {0x20408000, false, {gmwMixer, 0x20408000, u"mixer"}},
        {0x20408000, true, {gmwEffect, 0, u"Sparkle"}},
    };
    for (const TCase& C : Cases) {
        Links.PluginNative = C.Native;
        const TWindowTarget T = EventIDToWindowTarget(C.EventID, Links);
        EXPECT_EQ(T.Identifier, C.Expected.Identifier) << C.EventID;
        EXPECT_EQ(T.Parameter, C.Expected.Parameter) << C.EventID;
        EXPECT_EQ(T.WindowName, C.Expected.WindowName) << C.EventID;
    }
    // 0x30000 + 0x8005 is 0x38005: the plugin at 0x38000, parameter 5. PluginNative is still true
    // from the last case.
    Links.PluginEventID = 0x38000;
    const TWindowTarget Generator = EventIDToWindowTarget(0x30000 + 0x8005, Links);
    EXPECT_EQ(Generator.Identifier, gmwGenerator);
    EXPECT_EQ(Generator.Parameter, 5);

    TGenericMidiMapping M;
    M.AddLink(gmlPort, u"Sparkle", 5, gmwGenerator, MakeGenericLinkID(0, 0, 1), -1);
    M.AddLink(gmlPort, u"channelsettings", 7, gmwChannel, MakeGenericLinkID(0, 0, 2), -1);
    EXPECT_TRUE(HasGenericLink(M, 0x30000 + 0x8005, Links));
    // Another channel's parameter 7 counts as linked too, since the link names the window and the
    // parameter, not the channel.
    EXPECT_TRUE(HasGenericLink(M, 0x70000 + 7, Links));
    EXPECT_FALSE(HasGenericLink(M, 0x30000 + 8, Links));
    Links.PluginEventID = -1;
    EXPECT_FALSE(HasGenericLink(M, 0x30000 + 0x8005, Links)) << "no plugin: no target";
}

TEST(GenericMappingHandler, TheLastChanceSetsTheFocusedTargetThroughTheValuePath)
{
    TMIDIProcessRecordingLinks Process;
    TFocusDouble Focus;
    Focus.Focus = {u"channelsettings", true, 0x20000};
    vntest::TTempFolder Empty;
    TGenericMappings Mappings(Focus);
    Mappings.LoadGenericMappings(Utf8ToUtf16(Empty.Slashed()), true, {});
    // Added straight to the live mapping, after the load that created it. Channel 1 in the id is
    // the low digit of the status byte 0xB1 below.
    TGenericMidiLink* Link = Mappings.Mapping()->AddLink(gmlPort, u"channelsettings", 7, gmwChannel,
                                                         MakeGenericLinkID(2, 1, 74), -1);
    Link->UseSmoothing = true;
    Link->SmoothSpeed = 300;

    TMIDIInDevice Device;
    Device.PortNum = 2;
    // The link is on the focused channel, so the target is 0x20000 + 7 = 131079. The highest
    // controller value, 127, becomes 65536, and 0 stays 0. The link's smoothing speed of 300 goes
    // along with each call.
    Device.ProcessMIDIEvent(0xB1 | 74 << 8 | 127 << 16, {}, PME_LiveInput | PME_System | PME_FromMIDI);
    Device.ProcessMIDIEvent(0xB1 | 74 << 8 | 0 << 16, {}, PME_System | PME_FromMIDI);
    // Recording is the program's state here, not a switch for the log: the two calls before it are
    // logged as well. It changes the flags passed for the same message, from 433 to 1009.
    Process.Recording = true;
    Device.ProcessMIDIEvent(0xB1 | 74 << 8 | 0 << 16, {}, PME_System | PME_FromMIDI);
    // No link has controller 75, so this message adds no call and the last activity entry belongs
    // to it.
    Device.ProcessMIDIEvent(0xB1 | 75 << 8 | 0 << 16, {}, PME_System | PME_FromMIDI);
    EXPECT_EQ(Process.Calls, (std::vector<std::string>{"Control 131079 65536 1013 300 0", "Control 131079 0 433 300 0",
                                                         "Control 131079 0 1009 300 0"}));
    EXPECT_EQ(Process.Activity.back(), 1) << "an unlinked control is not handled";
}

} // namespace
