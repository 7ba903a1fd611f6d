// Channels, mixer tracks and plugins in state streams: whole projects and states come back byte
// for byte, old files convert, indexes from the file stay inside their tables, and failing
// samples and plugins are reported while reading goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <vector>

// Stands above the includes so that a header that needs the name while it is being read finds it
// defined.
#define VN_PLUG_NAME "Keeper"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "Units/host/BrivoHost.h"
#include "Units/host/tests/PluginScanTree.h"
#include "Units/host/tests/plugins/TestPlug.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/frame/PluginRecord.h"
#include "engine/files/frame/PluginStateFile.h"
#include "engine/files/StateChannelEventIDs.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateEventValues.h"
#include "engine/files/StatePayloadStream.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateWriter.h"
#include "engine/files/tests/StateRig.h"
#include "engine/files/tests/StateStreamBuilder.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// A native plugin whose state is a byte string; it can be told to throw.
class TChanEvKeeperPlug : public TTestPlug {
public:
    TChanEvKeeperPlug() : TTestPlug(nullptr, 0, 0, 4) {}
    // Saving writes the whole State in one call; loading replaces State with the bytes up to the
    // end of the stream. No length is stored, so the stream has to end where the plugin's state
    // does. Both throws come before the stream or State is touched.
    void SaveRestoreState(IStream* Stream, LongBool Save) override
    {
        if (ThrowOnSave && Save)
            throw std::runtime_error("save");
        if (ThrowOnLoad && !Save)
            throw std::runtime_error("load");
        uint32_t Done = 0;
        if (Save) {
            Stream->Write(State.data(), uint32_t(State.size()), &Done);
            return;
        }
        State.clear();
        uint8_t B;
        // The end shows either as a non-zero result or as a read of no byte, so both are checked
        // before B is used.
        while (Stream->Read(&B, 1, &Done) == 0 && Done == 1)
            State.push_back(B);
    }
    std::vector<uint8_t> State;
    bool ThrowOnSave = false, ThrowOnLoad = false;
};

// Makes P hold a new in-process keeper without going through the engine. The pointer in
// P.BrivoPlug is simply overwritten, so a P that already has a plugin must be closed first, as
// TChanEvEngine::OpenPlugin does.
void GiveKeeper(TExPlugin& P, const std::u16string& Name, std::vector<uint8_t> State = {})
{
    auto* Plug = new TChanEvKeeperPlug;
    Plug->State = std::move(State);
    P.BrivoPlug = Plug;
    P.PluginType = PluginType_Native;
    P.NumParams = 4;
    P.OrigPluginName = Name;
}

// The cast is unchecked, so it holds only for plugins made by GiveKeeper. A plugin opened from a
// library file is another class, and its state has to be read with StateOf.
TChanEvKeeperPlug& KeeperOf(TExPlugin& P) { return *static_cast<TChanEvKeeperPlug*>(P.BrivoPlug); }

// Through the plugin contract, so that the keeper libraries answer as the in-process keeper does.
std::vector<uint8_t> StateOf(TExPlugin& P)
{
    TMemoryStream S;
    TPluginStreamFace Face(S);
    // A non-zero Save asks the plugin to write; RestoreState below passes 0 to make it read.
    P.BrivoPlug->SaveRestoreState(&Face, -1);
    return StreamBytes(S);
}

void RestoreState(TExPlugin& P, const std::vector<uint8_t>& State)
{
    // The stream covers exactly the bytes of State, which is what ends the keeper's read loop. An
    // empty vector therefore restores an empty state.
    TPayloadStream S(State.data(), int64_t(State.size()));
    TPluginStreamFace Face(S);
    P.BrivoPlug->SaveRestoreState(&Face, 0);
}

// Plugins open as keepers (or from their files, with LoadedPlugins), samples load as one-block
// samples unless named "missing".
class TChanEvEngine : public TStateEngineEvents {
public:
    void LoadChannelSample(TPublicChannel& Chan, const std::u16string& FileName) override
    {
        TStateEngineEvents::LoadChannelSample(Chan, FileName);
        // An empty name and "missing.wav" return before a sample is allocated, which is how the
        // tests get a channel whose sample is not found.
        if (FileName.empty() || FileName == u"missing.wav")
            return;
        // The 16 frames are made up, with no file read for them here.
        // OldLoopTypeRebuildsTheProcessedSample relies on the number to tell this sample from one
        // rebuilt out of a 100-frame file.
        Chan.WAVSample->AllocWAVP(16, true);
        Chan.WAVSample->SampleFileName = FileName;
    }
    int32_t OpenPlugin(TExPlugin& Plugin, const std::u16string& Name) override
    {
        // The name is noted before anything can fail, so Opened lists attempts, including the ones
        // that end in PluginError_NotLoaded. An empty list therefore proves that the reader did
        // not even try.
        Opened.push_back(Name);
        if (LoadedPlugins)
            return TStateEngineEvents::OpenPlugin(Plugin, Name);
        if (Name.starts_with(u"Nowhere"))
            return PluginError_NotLoaded;
        // GiveKeeper overwrites the plugin pointer, so the plugin held until now is closed first.
        if (Plugin.IsValid())
            Plugin.ClosePlugin();
        GiveKeeper(Plugin, Name);
        // The state is loaded after the plugin is opened, so copying the flag here is early enough
        // to make that load throw.
        KeeperOf(Plugin).ThrowOnLoad = ThrowOnLoad;
        return 0;
    }
    void ShowPluginEditor(TExPlugin&) override { ++EditorsShown; }
    std::vector<std::u16string> Opened;
    int32_t EditorsShown = 0;
    bool ThrowOnLoad = false;
    bool LoadedPlugins = false;
};

enum class TChanEvPlugins { InProcess, Loaded };

// One complete set of rack, mixer, engine and stream model. A round trip uses two of them, so what
// the second one holds came through the saved bytes or was put there by the test. ProgramFolder is
// global: each rig keeps the value it found and puts it back, so rigs must go away in the reverse
// order of their creation, as local variables do.
struct TChanEvRig {
    // Loaded: plugins open by name from the test plugins' program folder, as in the program.
    explicit TChanEvRig(TChanEvPlugins Plugins = TChanEvPlugins::InProcess) : OldProgramFolder(ProgramFolder)
    {
        Rig.Channels.Hosting.FXTracks[0].TrackType = FXTrackMaster;
        if (Plugins == TChanEvPlugins::Loaded) {
            // The host is global too. It is created by the first rig that needs it and left in
            // place for later ones; the destructor does not take it down.
            if (!BrivoPlugHost)
                CreateBrivoHost();
            const std::string Folder = VN_TEST_PLUGINS;
            // Cuts the fixed tail off the path: "/x/Plugins/Brivo/" becomes "/x/". Only the length
            // is used, so VN_TEST_PLUGINS must really end in "Plugins/Brivo/".
            ProgramFolder = Utf8ToUtf16(Folder.substr(0, Folder.size() - std::string("Plugins/Brivo/").size()));
            Engine.LoadedPlugins = true;
            // Plugins are now looked up by name in the folders, so the made-up names "Synth" and
            // "Reverb" give way to those of the keeper libraries, one among the generators and one
            // among the effects.
            SynthName = u"KeeperGen";
            ReverbName = u"Keeper";
        }
    }
    ~TChanEvRig()
    {
        // Closes the slots' plugins while the mixer and the engine still exist, since the members
        // are destroyed only after this body has run.
        for (auto& Slot : Slots)
            Slot->ClosePlugin();
        ProgramFolder = OldProgramFolder;
    }
    // Slots owns the rack and the mixer's table gets a plain pointer to it. The reference returned
    // stays valid as Slots grows, because the vector moves the owning pointers and not the racks.
    // Neither number is checked here.
    TPluginRack& AddSlot(int32_t Track, int32_t Index)
    {
        Slots.push_back(std::make_unique<TPluginRack>(Rig.Channels.Hosting, Track, Index));
        Slots.back()->IsFX = true;
        Rig.Channels.Hosting.FXTracks[Track].PluginsT[Index] = Slots.back().get();
        return *Slots.back();
    }
    TPublicChannel& Add(int32_t Type)
    {
        TPublicChannel& C = Engine.InsertChannel(Rig.Channels.Rack);
        C.SetType(Type, false);
        return C;
    }
    TPublicChannel& Chan(int32_t I) { return *Rig.Channels.Rack.ChanList.GetChannel(I); }
    // A keeper holding State: in-process, or opened from its file by the engine's own open.
    void GivePlugin(TExPlugin& P, const std::u16string& Name, const std::vector<uint8_t>& State)
    {
        if (!Engine.LoadedPlugins) {
            GiveKeeper(P, Name, State);
            return;
        }
        // In a helper an ASSERT leaves just the helper, so after a failed open the calling test
        // goes on. The state is then restored through the stream, as a library's plugin can't be
        // reached with KeeperOf.
        ASSERT_EQ(Engine.OpenPlugin(P, Name), 0);
        ASSERT_TRUE(P.BrivoPlug);
        RestoreState(P, State);
    }
    // Returns the bytes and leaves the result code in SaveResult, because a save during which a
    // plugin fails still gives a stream that the tests go on to load. With no target and the
    // default format it saves the whole project.
    std::vector<uint8_t> Save(TStreamFormat Format = sfProject, const TStateTarget& Target = {})
    {
        TMemoryStream S;
        SaveResult = SaveStateToStream(S, Format, Target, Model);
        return StreamBytes(S);
    }
    int32_t Load(const std::vector<uint8_t>& Bytes, TStreamFormat Format = sfProject, const TStateTarget& Target = {})
    {
        TReadMemoryStream S(Bytes.data(), int64_t(Bytes.size()));
        return LoadStateFromStream(S, Format, Target, Model);
    }
    // Builds channels 0 to 4 as sampler, generator, layer, clip and KV720, and fills mixer track 3
    // with a plugin in slot 2. The checks find the channels by these indexes, so a channel added
    // in between would shift them.
    void BuildProject()
    {
        TPublicChannel& Sampler = Add(ChanType_Sampler);
        Sampler.WAVSample->AllocWAVP(16, true);
        Sampler.WAVSample->SampleFileName = u"/samples/kick.wav";
        Sampler.WAVSample->MiddleNote = 57;
        Sampler.WAVSample->Envelopes.VolEnv().Attack = 1234;
        Sampler.WAVSample->Envelopes.PitchEnv().Enabled = true;
        Sampler.IntLevels.Pan = 3200;
        Sampler.DelayPan = 9000;
        Sampler.StretchMode = 5;
        Sampler.FXCutValue = 500;
        Sampler.SSGrid.Lines.SetFX(1, 0, spDot, 1);
        // 63 is the last step of a line, so this covers the upper end of the range;
        // OldChannelEventsConvert uses 64 as the first step past it.
        Sampler.SSGrid.Lines.SetFX(1, 63, spRelease, 20);
        Sampler.SetColor(0x123456);

        TPublicChannel& Plug = Add(ChanType_Generator);
        GivePlugin(Plug, SynthName, {1, 2, 3});
        Plug.SetName(u"Lead");
        Plug.EditorRect = {10, 20, 300, 400};

        TPublicChannel& Layer = Add(ChanType_Layer);
        TPublicChannel& Auto = Add(ChanType_AutoClip);
        TPublicChannel& Bass = Add(ChanType_KV720);
        // The layer comes before the channels it points to, so on loading its children are named
        // before they exist and can be resolved only once the later channels have been created.
        Layer.LayerList = {&Auto, &Bass};
        Auto.ACArticulator->LFOIntLevel = 99;
        Auto.WAVSample->Looped = false; // a clip channel's sample never loops once loaded
        Bass.KV720->Synth()->OscMix = 77;
        Bass.SetTargetFXTrack(3);

        TFXTrack& T = Rig.Channels.Hosting.FXTracks[3];
        T.Name = u"Drums";
        T.Color = 0x102030;
        T.IconIndex = 4;
        T.DelayMS = 2.5f;
        T.RouteSends[0].Active = false;
        T.RouteSends[5].Active = true;
        T.OutputChanNum = 2;
        T.InputChanNum = 1;
        GivePlugin(AddSlot(3, 2), ReverbName, {9, 8});
        // The mixer track sits in the event number from bit 22 up: 3 << 22 is 0xC00000, which
        // makes 0x20C01FC0 in all.
        StateSetEventValue(0x20000000 + (3 << 22) + 0x1FC0, 9000, EV_Write);
    }

    std::u16string OldProgramFolder;
    std::u16string SynthName = u"Synth", ReverbName = u"Reverb";
    // The order of these members matters. Model refers to parts of Rig and to Engine, and the
    // racks in Slots refer to the mixer in Rig, so both are declared later and are destroyed
    // earlier.
    TStateRig Rig;
    TChanEvEngine Engine;
    TStateModel Model{Rig.Song,     Rig.Patterns, Rig.Channels.Rack, Rig.MainWindow, Rig.Controllers,
                      Rig.Editor,   Rig.Settings, Engine,            nullptr,        nullptr,
                      &Rig.Mixer};
    std::vector<std::unique_ptr<TPluginRack>> Slots;
    int32_t SaveResult = 0;
};

constexpr ptrdiff_t ChanEvHeaderEnd = 14;
// Bytes must hold at least the 14 bytes of the header, or the range would begin past its end.
std::vector<uint8_t> WithoutHeader(const std::vector<uint8_t>& Bytes)
{
    return {Bytes.begin() + ChanEvHeaderEnd, Bytes.end()};
}

bool ListHas(const TStringList& List, const std::u16string& S)
{
    for (int32_t I = 0; I < List.Count(); ++I)
        if (List.Strings(I) == S)
            return true;
    return false;
}

// Builds a payload of Size zero bytes with 32-bit little-endian numbers at the given byte offsets:
// {{8, 2}} puts 2 into bytes 8 to 11. Each offset needs four bytes before Size, which is not
// checked.
std::vector<uint8_t> Record(std::initializer_list<std::pair<int32_t, int32_t>> Fields, size_t Size)
{
    std::vector<uint8_t> B(Size, 0);
    for (auto [Ofs, V] : Fields)
        PutLE32(&B[size_t(Ofs)], uint32_t(V));
    return B;
}

// Saves a project, loads it into a new rig and saves it again. Comparing the two streams covers
// whatever the format stores; the single checks before that name the value that went wrong and
// show that it reached the object it belongs to.
void CheckProjectComesBackByteForByte(TChanEvPlugins Plugins)
{
    TChanEvRig First(Plugins);
    First.BuildProject();
    const std::vector<uint8_t> Saved = First.Save();
    EXPECT_EQ(First.SaveResult, StateSaveOK);

    TChanEvRig Second(Plugins);
    // The rack is there before the load, so that the plugin saved for track 3, slot 2 has a place
    // to go.
    Second.AddSlot(3, 2);
    EXPECT_EQ(Second.Load(Saved), StateLoadOK);
    EXPECT_EQ(LastLoadError, 0);
    // An ASSERT and not an EXPECT, since the lines below reach for channels 0 to 4.
    ASSERT_EQ(Second.Rig.Channels.Rack.ChanList.Count(), 5);
    EXPECT_EQ(Second.Chan(0).WAVSample->Envelopes.VolEnv().Attack, 1234);
    EXPECT_EQ(Second.Chan(0).WAVSample->MiddleNote, 57);
    EXPECT_EQ(Second.Chan(0).DelayPan, 9000);
    EXPECT_EQ(Second.Chan(0).SSGrid.Lines.Line(1)->At(spRelease, 63), 20); // the release row is read back
    // Opened belongs to the second rig, so it holds just the opens of this load: the channel's
    // plugin first, the mixer slot's after it.
    EXPECT_EQ(Second.Engine.Opened, (std::vector<std::u16string>{First.SynthName, First.ReverbName}));
    ASSERT_TRUE(Second.Chan(1).BrivoPlug);
    EXPECT_EQ(StateOf(Second.Chan(1)), (std::vector<uint8_t>{1, 2, 3}));
    if (Plugins == TChanEvPlugins::Loaded) {
        // Opened by name alone: a channel's plugin from the generators' folder, a slot's from the effects'.
        const std::string Folder = VN_TEST_PLUGINS;
        EXPECT_EQ(Utf16ToUtf8(Second.Chan(1).DLLFileName), Folder + "Generators/KeeperGen/KeeperGen.dll");
        EXPECT_EQ(Utf16ToUtf8(Second.Rig.Channels.Hosting.FXTracks[3].PluginsT[2]->DLLFileName),
                  Folder + "Effects/Keeper/Keeper.dll");
    }
    EXPECT_EQ(Second.Chan(1).GetValidName(0), u"Lead");
    ASSERT_EQ(Second.Chan(2).LayerList.size(), 2u);
    EXPECT_EQ(Second.Chan(2).LayerList[1], &Second.Chan(4));
    EXPECT_EQ(Second.Chan(3).ACArticulator->LFOIntLevel, 99);
    EXPECT_EQ(Second.Chan(4).KV720->Synth()->OscMix, 77);
    const TFXTrack& T = Second.Rig.Channels.Hosting.FXTracks[3];
    EXPECT_EQ(T.Name, u"Drums");
    EXPECT_TRUE(T.RouteSends[5].Active);
    EXPECT_EQ(T.OutputChanNum, 2);
    ASSERT_TRUE(T.PluginsT[2]->BrivoPlug);
    EXPECT_EQ(StateOf(*T.PluginsT[2]), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(Second.Save(), Saved);
}

} // namespace

TEST(StateChannelEvents, ProjectComesBackByteForByte) { CheckProjectComesBackByteForByte(TChanEvPlugins::InProcess); }

// The same round trip with the keepers opened from library files, which adds the search by name in
// the program folder and calls across the library's boundary.
TEST(StateChannelEvents, ProjectComesBackByteForByteWithPluginFiles)
{
    CheckProjectComesBackByteForByte(TChanEvPlugins::Loaded);
}

namespace {

// Takes one project and saves four states out of it: the layer channel, the generator's plugin,
// the slot's plugin and mixer track 3. Each is loaded into the matching target of a new rig and
// saved from there, and the two streams must agree after the header.
void CheckStatesComeBackByteForByte(TChanEvPlugins Plugins)
{
    TChanEvRig First(Plugins);
    First.BuildProject();
    TPluginRack& Slot = *First.Rig.Channels.Hosting.FXTracks[3].PluginsT[2];
    struct TCase {
        TStreamFormat Format;
        TStateTarget From;
    } Cases[] = {{sfChannel, {nullptr, &First.Chan(2)}}, {sfPlugin, {nullptr, nullptr, &First.Chan(1)}},
                 {sfPlugin, {nullptr, nullptr, &Slot}}, {sfFXTrack, {nullptr, nullptr, nullptr, 3}}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Format);
        const std::vector<uint8_t> Saved = First.Save(Case.Format, Case.From);
        TChanEvRig Second(Plugins);
        // The copy keeps the track number, which means the same in both rigs. A channel or plugin
        // pointer still names an object of the first rig and has to be replaced below before the
        // load.
        TStateTarget Into = Case.From;
        TPublicChannel& Gen = Second.Add(ChanType_Generator);
        // A channel state's cut group is a fresh one of the target rack: that rack's generator
        // holds its group as the saved one's does, taken when its plugin opened.
        if (Plugins == TChanEvPlugins::Loaded)
            Second.GivePlugin(Gen, First.SynthName, {});
        Second.Add(ChanType_Sampler);
        TPublicChannel& Chan = Second.Add(ChanType_Sampler); // at the index of the saved layer
        TPluginRack& Fx = Second.AddSlot(3, 2);
        if (Case.Format == sfChannel)
            Into.Channel = &Chan;
        if (Case.Format == sfPlugin) {
            // The two targets are of different classes, so one is cast to their common base to
            // give the conditional a single type.
            Into.Plugin = Case.From.Plugin == &Slot ? static_cast<TExPlugin*>(&Fx) : &Gen;
            // A plugin state leaves the editor window where the target has it.
            Into.Plugin->EditorRect = Case.From.Plugin->EditorRect;
        }
        EXPECT_EQ(Second.Load(Saved, Case.Format, Into), StateLoadOK);
        if (Case.Format == sfChannel) {
            // Editor windows keep their own places: the new children's come from the cascade.
            ASSERT_EQ(Chan.LayerList.size(), 2u);
            for (size_t K = 0; K < 2; ++K)
                Chan.LayerList[K]->EditorRect = Case.From.Channel->LayerList[K]->EditorRect;
            Chan.EditorRect = Case.From.Channel->EditorRect;
        }
        // The header counts the rack's channels, which differ between the two rigs.
        EXPECT_EQ(WithoutHeader(Second.Save(Case.Format, Into)), WithoutHeader(Saved));
    }
    EXPECT_EQ(TakeShownMessageBoxes().size(), 0u);
}

} // namespace

TEST(StateChannelEvents, StatesComeBackByteForByte) { CheckStatesComeBackByteForByte(TChanEvPlugins::InProcess); }

TEST(StateChannelEvents, StatesComeBackByteForByteWithPluginFiles)
{
    CheckStatesComeBackByteForByte(TChanEvPlugins::Loaded);
}

TEST(StateChannelEvents, OldChannelEventsConvert)
{
    TChanEvRig Rig;
    TStateStreamBuilder B("12.0.0");
    // Even in a current file the two filter values are brought into range: 700 becomes 640 and 5
    // becomes 16. The old steps are one bit each, so 0x8001 sets the dots of steps 0 and 15.
    B.Word(ID_NewChan, 0).Word(ID_ChanFXRes, 700).Word(ID_ChanFXCut, 5).Word(ID_NewPat, 2).Word(ID_StepsOld, 0x8001);
    B.Word(ID_StepPan, uint16_t(40 << 8 | 64)); // step 64: past the line
    // Each envelope event goes to the next envelope of the channel. The predelay at offset 8
    // counts from 1 to 6, so the pitch envelope, which is the fifth, must end with 5; a 6 would
    // mean that the extra event had overwritten it.
    for (int32_t K = 0; K < 6; ++K)
        B.Data(ID_ChanEnvelope, Record({{8, K + 1}}, 68));
    B.Word(ID_NewPat, 0).Word(ID_StepPan, uint16_t(40 << 8 | 1)); // no pattern: nothing
    ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
    TPublicChannel& C = Rig.Chan(0);
    EXPECT_EQ(C.FXResValue, 640);
    EXPECT_EQ(C.FXCutValue, 16);
    const TStepLine* Line = C.SSGrid.Lines.Line(2);
    ASSERT_NE(Line, nullptr);
    for (int32_t Step = 0; Step < 16; ++Step)
        EXPECT_EQ(Line->At(spDot, Step), Step == 0 || Step == 15 ? 1 : 0) << Step;
    EXPECT_EQ(C.WAVSample->Envelopes.PitchEnv().Predelay, 5); // the sixth is ignored

    struct TDelayCase {
        const char* Version;
        int32_t Pan, Expected;
    };
    // The two versions lie on either side of a change of scale. Both move the stored pan by 6400,
    // and the older one is also in units a hundred times larger: 10 x 100 + 6400 = 7400 against 10
    // + 6400 = 6410.
    for (const TDelayCase& Case : {TDelayCase{"5.3.6", 10, 7400}, {"5.3.7", 10, 6410}}) {
        TChanEvRig Old;
        TStateStreamBuilder D(Case.Version);
        D.Word(ID_NewChan, 0).Data(ID_ChanDelay, Record({{4, Case.Pan}}, 24));
        ASSERT_EQ(Old.Load(D.Bytes()), StateLoadOK);
        EXPECT_EQ(Old.Chan(0).DelayPan, Case.Expected) << Case.Version;
    }

    // The block of a 2.1.9 file holds the volume release in samples: 7875 are 39.5 ticks of the
    // song at 140 BPM, x 280 / 140 = 79.
    TChanEvRig Older;
    TStateStreamBuilder P("2.1.9");
    P.Word(ID_NewChan, 0).Data(ID_ChanParams, Record({{4, 7875}}, 116));
    ASSERT_EQ(Older.Load(P.Bytes()), StateLoadOK);
    EXPECT_EQ(Older.Chan(0).WAVSample->Envelopes.VolEnv().Release, EnvTimeToValue(79));
}

TEST(StateChannelEvents, OldKnobsConvertByVersion)
{
    using TField = int32_t (*)(const TPublicChannel&);
    // Lambdas without captures convert to plain function pointers, so each row of the table can
    // carry the way to read the field it is about.
    const TField FXCut = [](const TPublicChannel& C) { return C.FXCutValue; };
    const TField FXRes = [](const TPublicChannel& C) { return C.FXResValue; };
    const TField Vol = [](const TPublicChannel& C) { return C.IntLevels.Vol; };
    const TField Pan = [](const TPublicChannel& C) { return C.IntLevels.Pan; };
    const TField ShiftTime = [](const TPublicChannel& C) { return C.ShiftTime; };
    struct TCase {
        const char* Version;
        uint8_t ID;
        uint16_t Value;
        TField Field;
        int32_t Expected;
    };
    // Most rows come in pairs on both sides of a version at which the meaning of a value changed,
    // so a limit moved by one version fails. Volume and pan were stored in hundredths of today's
    // scale before 5.3.7, hence 80 giving 8000 and 64 giving 6400.
    const TCase Cases[] = {
        {"1.3.60", ID_ChanFXCut, 200, FXCut, 682}, // the old curve, then the log knob
        {"1.3.61", ID_ChanFXCut, 200, FXCut, 967}, // the log knob
        {"2.0.0", ID_ChanFXCut, 200, FXCut, 967},
        {"2.0.1", ID_ChanFXCut, 200, FXCut, 200},
        {"2.0.0", ID_ChanFXCut, 5, FXCut, 1023},
        {"2.0.1", ID_ChanFXCut, 2000, FXCut, 1024},
        {"1.3.60", ID_ChanFXRes, 100, FXRes, 127}, // all three steps
        {"1.3.60", ID_ChanFXRes, 700, FXRes, 255}, // past the old curve's range
        {"1.3.61", ID_ChanFXRes, 100, FXRes, 42},
        {"2.0.0", ID_ChanFXRes, 100, FXRes, 42},
        {"2.0.1", ID_ChanFXRes, 100, FXRes, 160}, // centred only
        {"3.2.1", ID_ChanFXRes, 100, FXRes, 160},
        {"3.2.2", ID_ChanFXRes, 100, FXRes, 100},
        {"5.3.6", ID_ChanVolOld, 80, Vol, 8000},
        {"5.3.6", ID_ChanPanOld, 64, Pan, 6400},
        {"5.3.7", ID_ChanVolOld, 80, Vol, 80},
        {"3.5.1", ID_ChanShiftTime, 48, ShiftTime, 1024},
        {"3.5.2", ID_ChanShiftTime, 48, ShiftTime, 48},
    };
    // A new rig for each row keeps a converted value from leaking into the next one.
    for (const TCase& Case : Cases) {
        TChanEvRig Rig;
        TStateStreamBuilder B(Case.Version);
        B.Word(ID_NewChan, 0);
        // The old volume and pan events carry a single byte, the others in the table a word. The
        // number range of the event ID implies its size, so the builder has to be given the
        // matching call.
        if (Case.ID == ID_ChanVolOld || Case.ID == ID_ChanPanOld)
            B.Byte(Case.ID, uint8_t(Case.Value));
        else
            B.Word(Case.ID, Case.Value);
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(Case.Field(Rig.Chan(0)), Case.Expected) << "case " << &Case - Cases << ", " << Case.Version;
    }

    // The old filter record: the cut and the resonance, the resonance on a scale of 80 before 3.2.2.
    struct TFilterCase {
        const char* Version;
        std::vector<uint8_t> Payload;
        int32_t FCut, FRes;
    };
    // Before 3.2.2 the resonance is multiplied by 256 and divided by 80, so 80 becomes 256 and
    // stays 80 from then on. The last row has a third number, which is ignored.
    const TFilterCase Filters[] = {
        {"3.2.1", LE32s({300, 80}), 300, 256},
        {"3.2.2", LE32s({300, 80}), 300, 80},
        {"2.5.0", LE32s({300}), 300, 128}, // a short record keeps the resonance of the levels, 40
        {"3.2.2", LE32s({300, 80, 7}), 300, 80},
    };
    for (const TFilterCase& Case : Filters) {
        TChanEvRig Rig;
        TStateStreamBuilder B(Case.Version);
        // The levels come first to give the resonance a known value of 40. The record that holds
        // just a cut then converts that value: 40 x 256 / 80 = 128.
        B.Word(ID_NewChan, 0).Data(ID_ChanLevels, LE32s({0, 0, 0, 0, 40})).Data(ID_ChanFilterOld, Case.Payload);
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(Rig.Chan(0).IntLevels.FCut, Case.FCut) << Case.Version;
        EXPECT_EQ(Rig.Chan(0).IntLevels.FRes, Case.FRes) << Case.Version;
    }
}

TEST(StateChannelEvents, OldStepValuesConvertByVersion)
{
    struct TCase {
        const char* Version;
        int32_t ChanType;
        uint8_t ID;
        uint8_t Value;
        int32_t Row, Expected;
    };
    // The centred values fit a factor of 1.6 with the fraction dropped: 56 div 2 + 80 = 108 gives
    // 172, 100 div 2 + 80 = 130 gives 208, and 100 alone gives 160. Before 2.1.0 a shift ran to
    // 255 where it now runs to 48, so 100 x 48 / 255 = 18.8 is read as 18.
    const TCase Cases[] = {
        {"2.0.0", ChanType_Sampler, ID_StepModY, 100, spModY, 172}, // log knob 56, div 2 + 80, centred
        {"2.1.0", ChanType_Sampler, ID_StepModY, 100, spModY, 208}, // 130 centred
        {"3.2.1", ChanType_Sampler, ID_StepModY, 100, spModY, 160},
        {"3.2.2", ChanType_Sampler, ID_StepModY, 100, spModY, 100},
        {"2.0.0", ChanType_KV720, ID_StepModX, 100, spModX, 228}, // 128 - v, then 256 - that
        {"2.0.0", ChanType_Sampler, ID_StepModX, 100, spModX, 72}, // 128 - log knob 56
        {"2.1.0", ChanType_KV720, ID_StepModX, 100, spModX, 156},
        {"2.1.0", ChanType_Sampler, ID_StepModX, 100, spModX, 100},
        {"2.2.0", ChanType_KV720, ID_StepModX, 100, spModX, 100},
        {"2.0.9", ChanType_Sampler, ID_StepShift, 255, spShift, 48},
        {"2.0.9", ChanType_Sampler, ID_StepShift, 100, spShift, 18},
        {"2.1.0", ChanType_Sampler, ID_StepShift, 100, spShift, 100},
        {"2.0.0", ChanType_Sampler, ID_StepPan, 100, spPan, 100},
    };
    constexpr int32_t Step = 5;
    for (const TCase& Case : Cases) {
        TChanEvRig Rig;
        TStateStreamBuilder B(Case.Version);
        // The channel type has to come before the step event, because the same value converts
        // differently for a sampler and a KV720. The pattern event picks the line that the step
        // goes to.
        B.Word(ID_NewChan, 0).Byte(ID_ChanType, uint8_t(Case.ChanType)).Word(ID_NewPat, 1);
        // The step number is in the low byte and the value in the high byte: value 100 on step 5
        // is 0x6405.
        B.Word(Case.ID, uint16_t(Case.Value << 8 | Step));
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        const TStepLine* Line = Rig.Chan(0).SSGrid.Lines.Line(1);
        ASSERT_NE(Line, nullptr) << "case " << &Case - Cases;
        EXPECT_EQ(Line->At(TStepParam(Case.Row), Step), Case.Expected) << "case " << &Case - Cases << ", " << Case.Version;
    }
}

TEST(StateChannelEvents, NumbersOutsideTheirTablesChangeNothing)
{
    TChanEvRig Rig;
    TStateStreamBuilder B("12.0.0");
    // Two tracking rows a channel; each channel counts its own.
    B.Word(ID_NewChan, 0).Byte(ID_ChanType, ChanType_Layer);
    // Three rows are sent to a channel that has two. The third must be dropped and not spill over,
    // and channel 1 must still start at its own first row, which the 7 below checks.
    for (int32_t K = 1; K <= 3; ++K)
        B.Data(ID_ChanTrackLevels, LE32s({K, 10 * K, 0, 0}));
    // Children naming no channel are dropped when the load finishes.
    B.Word(ID_ChanLayerChild, 9).Word(ID_ChanLayerChild, 2).Word(ID_ChanLayerChild, 0xFFFF);
    // Targets past the last insert track leave the default; an old file's + 1 moves 103 past it.
    B.Word(ID_NewChan, 1).Byte(ID_ChanFXTrack, LastInsertFXTrack + 1).Data(ID_ChanTrackLevels, LE32s({7}));
    B.Word(ID_NewChan, 2).Byte(ID_ChanFXTrack, LastInsertFXTrack);
    B.Word(ID_NewChan, 3).Byte(ID_ChanFXTrack, 255);
    B.Word(ID_NewChan, 4);
    ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
    const TPublicChannel& Layer = Rig.Chan(0);
    // The rows are compared in their encoded form, which takes in all that would be stored of
    // them.
    EXPECT_EQ(EncodeTrackRow(Layer.TrackLevels[0]), EncodeTrackRow({1, {10, 0, 0}, 0, {}}));
    EXPECT_EQ(EncodeTrackRow(Layer.TrackLevels[1]), EncodeTrackRow({2, {20, 0, 0}, 0, {}}));
    EXPECT_EQ(Rig.Chan(1).TrackLevels[0].Middle, 7);
    // Of 9, 2 and 0xFFFF only 2 names a channel of this file. It is kept although channel 2 comes
    // later in the stream than the layer.
    EXPECT_EQ(Layer.LayerList, (std::vector<TChannel*>{&Rig.Chan(2)}));
    // Channel 4 has no track event, so it shows what the default target is, and the rejected
    // numbers can be compared with it instead of with a fixed value.
    const int32_t Default = Rig.Chan(4).TargetFXTrack();
    EXPECT_EQ(Rig.Chan(1).TargetFXTrack(), Default);
    EXPECT_EQ(Rig.Chan(2).TargetFXTrack(), LastInsertFXTrack);
    EXPECT_EQ(Rig.Chan(3).TargetFXTrack(), Default);

    TChanEvRig Old;
    TStateStreamBuilder O("3.6.4");
    O.Word(ID_NewChan, 0).Byte(ID_ChanFXTrack, LastInsertFXTrack).Word(ID_NewChan, 1).Byte(ID_ChanFXTrack, 4);
    O.Word(ID_NewChan, 2);
    ASSERT_EQ(Old.Load(O.Bytes()), StateLoadOK);
    EXPECT_EQ(Old.Chan(0).TargetFXTrack(), Old.Chan(2).TargetFXTrack());
    // An accepted number of this older file moves up by one, from 4 to 5.
    EXPECT_EQ(Old.Chan(1).TargetFXTrack(), 5);
}

TEST(StateChannelEvents, HugeValuesOfOldFilesWrap)
{
    TChanEvRig Rig;
    TStateStreamBuilder B("3.2.1");
    // The record gives a cut of 0 and the largest resonance. After the wrap to -256 the division
    // by 80 cuts toward zero and leaves -3.
    B.Word(ID_NewChan, 0).Data(ID_ChanFilterOld, LE32s({0, INT32_MAX})); // x 256 wraps to -256
    B.Int(ID_ChanStretchOldDW, INT32_MAX);
    B.Word(ID_NewChan, 1).Byte(ID_ChanType, ChanType_KV720).Data(ID_ChanKV720, Record({{64, INT32_MIN}}, 68));
    // Each output event also moves on to the next mixer track, so the -1 belongs to track 0 and
    // the huge number to track 1. Wrapped to a negative number it must leave no output set.
    B.Int(ID_FXTrackOutput, -1).Int(ID_FXTrackOutput, INT32_MAX); // + 65 on track 1 wraps below 0
    // Offset 0 is the mixer track. The sum wraps to a negative track, for which there is no slot,
    // so no plugin may be opened.
    B.Text(ID_PluginDefName, u"Echo").Data(ID_PluginInfo, Record({{0, INT32_MAX}}, 52)); // + 48
    ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
    EXPECT_EQ(Rig.Chan(0).IntLevels.FRes, -256 / 80);
    EXPECT_EQ(Rig.Chan(1).KV720->Synth()->OldFRes, INT32_MIN + 128);
    EXPECT_EQ(Rig.Rig.Channels.Hosting.FXTracks[1].OutputChanNum, -1);
    EXPECT_TRUE(Rig.Engine.Opened.empty());
}

TEST(StateChannelEvents, MixerTrackColoursOfOlderFiles)
{
    struct TCase {
        const char* Version;
        int32_t Stored, Expected;
    };
    // The brightening adds 0x24 to each byte and stops at 0xFF: 0x102030 becomes 0x344454, while
    // 0xF0E0D0 becomes 0xFFFFF4 because the first two bytes would overflow. Files of 4.0.0 ignore
    // the stored colour, and from 11.5.9 on it is taken as it stands.
    for (const TCase& Case : {TCase{"4.0.0", 0x102030, 0x959087}, // the default, brightened by 36 a byte
                              {"4.0.1", 0x102030, 0x344454},
                              {"11.5.8", 0xF0E0D0, 0xFFFFF4},
                              {"11.5.9", 0x102030, 0x102030}}) {
        TChanEvRig Rig;
        TStateStreamBuilder B(Case.Version);
        // No track event comes before it, so the colour belongs to track 0.
        B.Int(ID_FXTrackColor, Case.Stored);
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(Rig.Rig.Channels.Hosting.FXTracks[0].Color, Case.Expected) << Case.Version;
    }
}

TEST(StateChannelEvents, OldLoopTypeRebuildsTheProcessedSample)
{
    vntest::TTempFolder Folder;
    const std::string File = Folder.Path("loop.wav");
    WriteTestWAV(File, 44100, 100, [](int32_t) { return 0.25; });
    // The fake loader gives the channel 16 frames; a rebuild brings the file's 100.
    for (const auto& [Version, Frames] : {std::pair{"2.1.0", 100}, {"2.2.0", 16}}) {
        SCOPED_TRACE(Version);
        TChanEvRig Rig;
        // Gives the rig what it needs for the processed sample to be rebuilt; it must outlive the
        // load.
        TStateSampleWork Samples(Rig.Rig);
        Samples.Work.Loading = true; // as the program's opening sets it
        TStateStreamBuilder B(Version);
        // The loop type acts on the sample that the channel has by then, so the file name comes
        // first.
        B.Word(ID_NewChan, 0).Text(ID_SampleFileName, Utf8ToUtf16(File)).Byte(ID_SampleLoopType, 1);
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(Rig.Chan(0).WAVSample->LoopType, TWAVLoopType(1));
        // The loop type is stored for both versions, so the length is what tells whether the
        // sample was rebuilt.
        EXPECT_EQ(Rig.Chan(0).WAVSample->Length, Frames);
    }
}

TEST(StateChannelEvents, OldMixerNumbersConvertAndStayInTheTable)
{
    // A slot on track 20 of a 3.6.3 file lands on 68, then 103.
    {
        TChanEvRig Rig;
        // The number is converted in two steps, 20 + 48 = 68 and 68 + 35 = 103. The rack stands at
        // the final place, so stopping after the first step would leave it without a plugin.
        TPluginRack& Slot = Rig.AddSlot(103, 1);
        TStateStreamBuilder B("3.6.3");
        B.Text(ID_PluginDefName, u"Echo").Data(ID_PluginInfo, Record({{0, 20}, {4, 1}, {16, 0}}, 52));
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_TRUE(Slot.IsValid());
    }
    // Slots and tracks outside the mixer hold no plugin: the later events act on nothing.
    for (const auto& [Track, Index] : {std::pair{105, 0}, {3, 10}, {-1, 0}}) {
        TChanEvRig Rig;
        TStateStreamBuilder B("12.0.0");
        // Offset 0 is the track and offset 4 the slot. The pairs go past the last track, past the
        // last slot and below the first track.
        B.Text(ID_PluginDefName, u"Echo").Data(ID_PluginInfo, Record({{0, Track}, {4, Index}}, 52));
        B.Text(ID_Name, u"Lost").Data(ID_PluginState, {1, 2});
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_TRUE(Rig.Engine.Opened.empty());
    }
    // An output of a 5.3.4 file was a route; tracks moved past the table are skipped.
    {
        TChanEvRig Rig;
        TStateStreamBuilder B("5.3.4");
        // The 3 turns into an active send to track 3 while the send to track 0 is off, and the
        // output itself ends at -1.
        B.Int(ID_FXTrackOutput, 3);
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        const TFXTrack& T = Rig.Rig.Channels.Hosting.FXTracks[0];
        EXPECT_TRUE(T.RouteSends[3].Active);
        EXPECT_FALSE(T.RouteSends[0].Active);
        EXPECT_EQ(T.OutputChanNum, -1);
    }
    {
        TChanEvRig Rig;
        TStateStreamBuilder B("12.0.0");
        // The output event ends a track, so 106 rounds run past the table, whose last index is
        // 104. The name "Past" comes after that and must not end up on the last track.
        for (int32_t T = 0; T < 106; ++T)
            B.Text(ID_FXTrackName, u"T").Int(ID_FXTrackOutput, -1);
        B.Text(ID_FXTrackName, u"Past");
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(Rig.Rig.Channels.Hosting.FXTracks[104].Name, u"T");
    }
    // A mixer-track state resets its target first: what the state leaves out (here the delay
    // and the colour) goes back to the defaults, the dock side stays the reset one, and the
    // strip is refreshed before any event is read.
    {
        TChanEvRig Rig;
        TFXTrack& T = Rig.Rig.Channels.Hosting.FXTracks[7];
        // These values differ from the defaults expected below, so that a track that was reset can
        // be told from one that was left alone: the dock side goes from 0 to 1 and the delay from
        // 25 to 0.
        T.DockSide = 0;
        T.DelayMS = 25;
        T.Color = 0x123456;
        TStateStreamBuilder B("12.0.0", sfFXTrack);
        B.Data(ID_FXTrackParams, Record({{4, 2 << 6}}, 8)).Text(ID_FXTrackName, u"State");
        ASSERT_EQ(Rig.Load(B.Bytes(), sfFXTrack, {nullptr, nullptr, nullptr, 7}), StateLoadOK);
        EXPECT_EQ(T.DockSide, 1);
        EXPECT_EQ(T.DelayMS, 0);
        EXPECT_EQ(T.Color, DefaultFXTrackColor);
        EXPECT_EQ(T.Name, u"State");
        // The list must hold exactly one entry, for track 7; a refresh repeated for each event
        // would lengthen it.
        EXPECT_EQ(Rig.Rig.MainWindow.PanelUpdates, (std::vector<std::pair<int32_t, int32_t>>{{7, 17}}));
    }
    // A target outside the mixer resets nothing.
    {
        TChanEvRig Rig;
        TStateStreamBuilder B("12.0.0", sfFXTrack);
        B.Text(ID_FXTrackName, u"State");
        // FXTrackCount is the first number past the table. The load still counts as successful,
        // and no strip is refreshed.
        ASSERT_EQ(Rig.Load(B.Bytes(), sfFXTrack, {nullptr, nullptr, nullptr, FXTrackCount}), StateLoadOK);
        EXPECT_TRUE(Rig.Rig.MainWindow.PanelUpdates.empty());
    }
}

TEST(StateChannelEvents, PluginRecordsAndRedirects)
{
    // A 20-byte record reads its flags as 1: an effect with its editor open.
    {
        TChanEvRig Rig;
        TPluginRack& Slot = Rig.AddSlot(2, 0);
        TStateStreamBuilder B("12.0.0");
        // The payload is zero apart from the track number 2, so no flag is set in its bytes. The
        // visible editor can come only from the short length of the record.
        B.Text(ID_PluginDefName, u"Echo").Data(ID_PluginInfo, Record({{0, 2}}, 20));
        ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
        EXPECT_EQ(Slot.EditorFlags, EditorFlag_Visible);
    }
    // An effect's state met by a channel, a generator's by a slot, a wrapper's by another plugin.
    struct TRedirectCase {
        TStreamFormat Format;
        int32_t Flags;
        const char16_t* Name;
        int32_t Expected;
    };
    for (const TRedirectCase& Case : {TRedirectCase{sfChannel, 0, u"Echo", 50}, {sfPlugin, prfGenerator, u"Synth", 49},
                                      {sfPlugin, 0, u"Wirrow", 80}}) {
        TChanEvRig Rig;
        TPublicChannel& Chan = Rig.Add(ChanType_Sampler);
        TPluginRack& Slot = Rig.AddSlot(1, 0);
        // The slot already holds a plugin of another name, which the wrapper case needs. Its state
        // would be for this slot's kind but not for this plugin.
        GiveKeeper(Slot, u"Other");
        TStateStreamBuilder B("12.0.0", Case.Format);
        B.Word(ID_NewChan, 0).Text(ID_PluginDefName, Case.Name).Data(ID_PluginInfo, Record({{16, Case.Flags}}, 52));
        const TStateTarget Target = Case.Format == sfChannel ? TStateTarget{nullptr, &Chan} : TStateTarget{nullptr, nullptr, &Slot};
        // A state that belongs elsewhere is refused, and LastStateFormat then tells the caller
        // which format would fit. It is a global, so it has to be read before the next load.
        EXPECT_EQ(Rig.Load(B.Bytes(), Case.Format, Target), StateFormatMismatch);
        EXPECT_EQ(LastStateFormat, Case.Expected);
    }
}

TEST(StateChannelEvents, MissingSamplesAndPlugins)
{
    TChanEvRig Rig;
    TStateStreamBuilder B("12.0.0");
    B.Word(ID_NewChan, 0).Text(ID_SampleFileName, u"missing.wav").Int(ID_Color, 0x00FF00);
    // The names of both plugin channels begin with "Nowhere", so the engine refuses to open
    // either. They differ in the type at offset 8, which decides whether the user is told.
    B.Word(ID_NewChan, 1).Text(ID_PluginDefName, u"Nowhere").Data(ID_PluginInfo, Record({{8, 2}, {16, prfGenerator}}, 52));
    B.Word(ID_NewChan, 2).Text(ID_PluginDefName, u"Nowhere Quiet").Data(ID_PluginInfo, Record({{8, 0x1FF}, {16, prfGenerator}}, 52));
    ASSERT_EQ(Rig.Load(B.Bytes()), StateLoadOK);
    EXPECT_EQ(Rig.Chan(0).Color, NormalizeChannelColor(0x4040B0)); // the later colour does not replace it
    const auto& Log = Rig.Rig.Settings.DebugLog;
    EXPECT_NE(std::find(Log.begin(), Log.end(), "Sample not found: missing.wav"), Log.end());
    const TPluginHosting& H = Rig.Rig.Channels.Hosting;
    EXPECT_TRUE(ListHas(H.MissingPluginFileList, u"missing.wav"));
    EXPECT_TRUE(ListHas(H.MissingPluginWarnedList, u"Nowhere"));
    EXPECT_FALSE(ListHas(H.MissingPluginWarnedList, u"Nowhere Quiet")); // a type whose low byte is 0xFF asks for none
    // Taking the boxes also empties the list. Left there, they would be counted by a later check
    // that expects a certain number or none.
    TakeShownMessageBoxes();

    // Files before 2.5.2 asked for the report with flag bit 16.
    for (const auto& [Flags, Reported] : {std::pair{prfGenerator | 1 << 16, true}, {prfGenerator, false}}) {
        // The type is 0xFF in both rounds, which in a newer file would keep the report quiet. The
        // result differs all the same, so for this version the flag alone decides.
        TChanEvRig Old;
        TStateStreamBuilder O("2.5.1");
        O.Word(ID_NewChan, 0).Text(ID_PluginDefName, u"Nowhere").Data(ID_PluginInfo, Record({{8, 0xFF}, {16, Flags}}, 52));
        ASSERT_EQ(Old.Load(O.Bytes()), StateLoadOK);
        EXPECT_EQ(ListHas(Old.Rig.Channels.Hosting.MissingPluginWarnedList, u"Nowhere"), Reported) << Flags;
        TakeShownMessageBoxes();
    }

    TChanEvRig Plugin;
    GiveKeeper(Plugin.AddSlot(0, 0), u"Echo");
    TStateStreamBuilder P("12.0.0", sfPlugin);
    P.Text(ID_PluginDefName, u"Nowhere").Data(ID_PluginInfo, Record({}, 52));
    // In a project a missing plugin still gives StateLoadOK, as the rest can be read. A plugin
    // state has nothing else to load, so here the result itself says that the plugin is missing.
    EXPECT_EQ(Plugin.Load(P.Bytes(), sfPlugin, {nullptr, nullptr, Plugin.Slots[0].get()}), StatePluginMissing);
    TakeShownMessageBoxes();
}

TEST(StateChannelEvents, ThrowingPluginsAreReportedAndTheWorkGoesOn)
{
    TChanEvRig Rig;
    Rig.BuildProject();
    KeeperOf(Rig.Chan(1)).ThrowOnSave = true;
    // The save goes on past the plugin that threw and returns a stream that can be loaded; the
    // failure shows in SaveResult and in the message box.
    const std::vector<uint8_t> Saved = Rig.Save();
    EXPECT_EQ(Rig.SaveResult, StateSavePluginFailed);
    auto Boxes = TakeShownMessageBoxes();
    const std::u16string Advice =
        u"\r\rIt is strongly advised to close the application and restart it, without trying to save your project.\r"
        u"You will find a backup history of your projects in the |Backup| folder in the browser.\r\r"
        u"Please contact your plugin's manufacturer about this problem.";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption + u"|" + Boxes[0].Message, u"Error|The |Synth| plugin has caused a critical error while saving its state.\r"
                                u"There are chances that your project hasn't been saved correctly." + Advice);
    EXPECT_EQ(Boxes[0].Flags, 16u);

    TChanEvRig Reader;
    Reader.AddSlot(3, 2);
    // Set before the load, because OpenPlugin copies the flag into each keeper as it opens it.
    Reader.Engine.ThrowOnLoad = true;
    // A plugin that throws while loading does not make the load fail: the result is OK and no load
    // error is left behind.
    EXPECT_EQ(Reader.Load(Saved), StateLoadOK);
    EXPECT_EQ(LastLoadError, 0);
    EXPECT_EQ(Reader.Rig.Channels.Rack.ChanList.Count(), 5); // reading went on
    Boxes = TakeShownMessageBoxes();
    ASSERT_EQ(Boxes.size(), 1u); // the channel saved no state; the slot's load threw
    EXPECT_EQ(Boxes[0].Caption + u"|" + Boxes[0].Message, u"Error|The |Reverb| plugin has caused a critical error while loading its state." + Advice);
    EXPECT_EQ(Boxes[0].Flags, 16u);
}

TEST(StateChannelEvents, ScannerFilesLoadAsPluginStates)
{
    // As the scanner writes them: a VST plugin's file names the wrapper, whose state says what to load.
    const auto WrapperState = [](int32_t PluginClass) {
        TPluginIdentity Id;
        Id.PluginClass = PluginClass;
        Id.UniqueID = 0x6C507856;
        Id.Name = "Vexar";
        Id.FileName = "C:\\VST\\Vexar.dll";
        TMemoryStream S;
        WriteWrapperStateChunks(S, Id, true, true, "Vexar Audio", nullptr);
        return StreamBytes(S);
    };
    struct TCase {
        TPluginDescription Scanned;
        std::u16string Opened, Shown;
    };
    // The scanned names are single-byte text and come back as UTF-16: the byte 0xC9 has to be read
    // as É. The hex escape ends by itself at the l, which is not a hex digit.
    const TCase Cases[] = {
        {{"Echo", "Echo Chamber", PlugClass_NativeEffect, {5, 6, 7}, false}, u"Echo", u"Echo Chamber"},
        {{"Vexar", "Vexar \xC9lite", PlugClass_NativeGenerator, {4}, true}, u"Vexar", u"Vexar \u00C9lite"},
        {{WrapperPluginName, "Vexar Verb", PlugClass_NativeEffect, WrapperState(PlugClass_VSTEffect), false},
         u"Brivo Wrapper", u"Vexar Verb"},
        {{WrapperPluginName, "Vexar Synth", PlugClass_NativeGenerator, WrapperState(PlugClass_VSTGenerator), true},
         u"Brivo Wrapper", u"Vexar Synth"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Shown));
        TMemoryStream S;
        WritePluginStateFile(S, sfPlugin, Case.Scanned);

        // A generator's file opens in a channel, an effect's in a mixer slot.
        TChanEvRig Rig;
        // The flag picks a channel or a mixer slot. The cast to the common base lets both branches
        // give one reference type.
        TExPlugin& Target = Case.Scanned.Generator ? static_cast<TExPlugin&>(Rig.Add(ChanType_Generator)) : Rig.AddSlot(1, 0);
        EXPECT_EQ(Rig.Load(StreamBytes(S), sfPlugin, {nullptr, nullptr, &Target}), StateLoadOK);
        // The version is packed as major x 1000000 + minor x 1000 + release, so 11.5.5 is
        // 11005005.
        EXPECT_EQ(LoadedVersion, 11005005);
        // For the VST rows just the wrapper is opened by name. The VST itself is named in the
        // state handed to it, which the comparison of StateData below covers.
        EXPECT_EQ(Rig.Engine.Opened, std::vector<std::u16string>{Case.Opened});
        EXPECT_EQ(Target.PluginName, Case.Shown); // a UTF-16 text
        ASSERT_TRUE(Target.BrivoPlug);
        EXPECT_EQ(KeeperOf(Target).State, Case.Scanned.StateData);
        // Loading the state of a single plugin opens its editor, and does so once.
        EXPECT_EQ(Rig.Engine.EditorsShown, 1);
    }
}

TEST(StateChannelEvents, PresetsAScanStoresOpenTheirPlugins)
{
    // A scan of a native generator and an unverified VST, which is stored as effect and generator.
    scan_tree::TScanTree Tree;
    Tree.File("Plugins/Brivo/Generators/Beta/Beta.dll");
    Tree.Elf("Plugins/Brivo/Generators/Beta/Beta_x64.so");
    // No description goes with this library, so the scan can't tell what kind of plugin it is.
    // That is why two of the presets below come from this one file.
    Tree.Elf("Plugins/VST/Vexar.so");
    auto Scanner = Tree.MakeScanner();
    Scanner->Scan(soStorePresets | soCombinePlugins | soCombineVST2And3);
    const std::string Installed = "Data/Patches/Plugin database/Installed/";
    const struct {
        std::string Preset;
        bool Generator;
        std::u16string Opened, Shown;
    } Cases[] = {
        {"Generators/Brivo/Beta.bst", true, u"Beta", u""}, // a name that is the plugin's own is not stored
        {"Effects/VST/Vexar [64bit].bst", false, u"Brivo Wrapper", u"Vexar"},
        {"Generators/VST/Vexar [64bit].bst", true, u"Brivo Wrapper", u"Vexar"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Preset);
        TMemoryStream File;
        // The preset is read back from disk, so this covers the whole way from the scanner's
        // written file to an open plugin.
        File.LoadFromFile(Tree.Path16(Installed + Case.Preset));
        TChanEvRig Rig;
        TExPlugin& Target = Case.Generator ? static_cast<TExPlugin&>(Rig.Add(ChanType_Generator)) : Rig.AddSlot(1, 0);
        EXPECT_EQ(Rig.Load(StreamBytes(File), sfPlugin, {nullptr, nullptr, &Target}), StateLoadOK);
        EXPECT_EQ(Rig.Engine.Opened, std::vector<std::u16string>{Case.Opened});
        EXPECT_EQ(Target.PluginName, Case.Shown);
        ASSERT_TRUE(Target.BrivoPlug);
        // The wrapper is told which plugin file to load.
        const std::vector<uint8_t>& State = KeeperOf(Target).State;
        const std::string Path = Tree.Path("Plugins/VST/Vexar.so");
        // Looks for the path as plain bytes anywhere in the state, so it doesn't depend on how the
        // wrapper's state is laid out. The native generator must not contain it, since its name
        // alone is enough to open it.
        const bool NamesFile = std::search(State.begin(), State.end(), Path.begin(), Path.end()) != State.end();
        EXPECT_EQ(NamesFile, Case.Opened == u"Brivo Wrapper");
    }
}
