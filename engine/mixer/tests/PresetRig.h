/*
 * Gives mixer tests a whole project in memory with real preset files and fake plugins. TPresetRig
 * owns the project, the engine events, the state model and the preset links, and hands out slots
 * filled with TPresetKeeperPlug. A save or load started on a slot goes through
 * TRecordingPresetLinks to the real state code, which ends in the keeper's SaveRestoreState.
 * TPresetSampleWork adds the sample loader on top of a rig, so it has to be created after the rig
 * and destroyed before it. The program folder and the list of shown message boxes are global, and
 * a rig changes both for its lifetime.
 */
#pragma once
// Mixer slots over a headless state project whose program folder is a fresh temporary folder, so
// presets, spare states and database entries are real files; the plugins are in-process keepers
// of a state byte string, and the preset links record what they are asked.
#include "PluginSlotRig.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleLinks.h"
#include "engine/channels/SetEventValue.h"
#include "engine/files/tests/HeadlessStateProject.h"
#include "engine/mixer/PluginStatePresetLinks.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "testing/TempFolder.h"

#include <cstdio>
#include <fstream>
#include <iterator>

class TPresetKeeperPlug : public TTestPlug {
public:
    explicit TPresetKeeperPlug(int32_t NumParams) : TTestPlug(nullptr, 0, 0, NumParams) {}
    void SaveRestoreState(IStream* Stream, LongBool Save) override
    {
        uint32_t Done = 0;
        if (Save) {
            Stream->Write(State.data(), uint32_t(State.size()), &Done);
            return;
        }
        // A load replaces the state: without this the loaded bytes would be added to the old ones.
        // Reading then goes byte by byte until the stream fails or yields nothing, so the keeper
        // takes all that is left from the current position.
        State.clear();
        uint8_t B;
        while (Stream->Read(&B, 1, &Done) == 0 && Done == 1)
            State.push_back(B);
    }
    intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t Value) override
    {
        if (ID == PlugMsg_SetPreset)
            Programs.push_back(int32_t(Index));
        // Value is a pointer to zero-ended text here. The text is copied, so it has to stay valid
        // only during the call, but it must not be null.
        if (ID == 18)
            WirrowFile = reinterpret_cast<const char*>(Value);
        return 0;
    }
    std::vector<uint8_t> State;
    std::vector<int32_t> Programs;
    std::string WirrowFile;
};

// Overwrites the plugin pointer without closing what was there, so a slot that already has a
// plugin must be closed first, as OpenPlugin does. The parameter count goes to both the plugin and
// the slot, and the two have to agree.
inline void GivePresetKeeper(TExPlugin& Slot, const std::u16string& Name, int32_t NumParams)
{
    Slot.BrivoPlug = new TPresetKeeperPlug(NumParams);
    Slot.PluginType = PluginType_Native;
    Slot.NumParams = NumParams;
    Slot.OrigPluginName = Name;
}

// The reader keeps the instance a state names, and opens any other name as a new keeper.
class TPresetEngine : public TStateEngineEvents {
public:
    int32_t OpenPlugin(TExPlugin& Plugin, const std::u16string& Name) override
    {
        // With the same name the existing object stays, so a test's reference to its keeper
        // survives the load. With another name the old keeper is closed, and Keeper must be called
        // again to reach the new one, which has 4 parameters.
        if (Plugin.IsValid() && Plugin.OrigPluginName == Name)
            return 0;
        if (Plugin.IsValid())
            Plugin.ClosePlugin();
        GivePresetKeeper(Plugin, Name, 4);
        return 0;
    }
    void ShowPluginEditor(TExPlugin&) override {}
    void SuspendAudioOutput() override { ++Suspends; }
    void ResumeAudioOutput() override { ++Resumes; }
    int32_t Suspends = 0, Resumes = 0;
};

struct TPresetValueWrite {
    int32_t ID, Value, Flags;
};

// Passes loads and saves on to the real links unless a failure flag is set. A forced failure
// returns 3 before the plugin or the file is touched.
class TRecordingPresetLinks : public TStatePresetLinks {
public:
    using TStatePresetLinks::TStatePresetLinks;
    int32_t LoadPluginState(TExPlugin& P, const std::u16string& FileName) override
    {
        // Recorded before the failure check, so a load that is made to fail is listed too.
        Loads.push_back(FileName);
        return FailLoad ? 3 : TStatePresetLinks::LoadPluginState(P, FileName);
    }
    int32_t SavePluginState(TExPlugin& P, const std::u16string& FileName) override
    {
        return FailSave ? 3 : TStatePresetLinks::SavePluginState(P, FileName);
    }
    // Parameter i of a plugin holds 1000 + i before a load.
    int32_t EventValue(int32_t ID, int32_t Value, int32_t Flags) override
    {
        // Counts as a read only if Flags is exactly EV_Read; other values are recorded as writes.
        // The low 15 bits of the ID pick the parameter, so an ID ending in 2 within those bits
        // reads as 1002 whatever its upper bits are. Writes are not remembered, so a later read
        // still gives 1000 plus the index.
        if (Flags == EV_Read) {
            Reads.push_back(ID);
            return 1000 + (ID & 0x7FFF);
        }
        Writes.push_back({ID, Value, Flags});
        return Value;
    }
    uint32_t HybridizeSeed() override { return Seed; }
    void ShowPresetButtons(TDSPPlugin&, bool Visible) override { ButtonsVisible = Visible; }
    bool AdjustChannelNames() override { return true; }
    bool WirrowizingSwitch() override { return Wirrowizing; }

    bool LocateBrowserFolder(const std::u16string& Path, TBrowserFolder& Folder) override
    {
        Located.push_back(Path);
        // With NeedsDatabaseState set, the lookup fails until ShowPluginDatabaseState has been
        // called, so a caller has to show that state and ask again. The path is recorded on failed
        // tries too, and Folder is left alone.
        if (!Tree || (NeedsDatabaseState && !DatabaseStateShown))
            return false;
        Folder = *Tree;
        return true;
    }
    void ShowPluginDatabaseState() override { DatabaseStateShown = true; }
    void BrowserJumpTo(const std::u16string& Path) override { Jumps.push_back(Path); }
    void RereadBrowser() override { ++Rereads; }

    bool FailLoad = false, FailSave = false, Wirrowizing = false;
    uint32_t Seed = 1;
    bool ButtonsVisible = true;
    std::vector<std::u16string> Loads, Located, Jumps;
    int32_t Rereads = 0;
    std::vector<int32_t> Reads;
    std::vector<TPresetValueWrite> Writes;
    // Not owned: the folder a test points to must outlive the lookups.
    const TBrowserFolder* Tree = nullptr;
    bool NeedsDatabaseState = false, DatabaseStateShown = false;
};

class TPresetPluginLinks : public TRecordingChannelPluginLinks {
public:
    void ShowHint(const std::u16string& Hint) override { Hints.push_back(Hint); }
    std::unique_ptr<TPluginEditorWindow> CreateEditorWindow(TDSPPlugin*) override
    {
        return std::make_unique<TFakeEditorWindow>();
    }
    std::vector<std::u16string> Hints;
};

// The headless state project, over plugin links that keep the hints.
struct TPresetProject {
    TPresetProject() { PatLinks.NotesLock = &Song.NotesLock; }
    // Members are constructed in this order and the later ones are handed references to earlier
    // ones: Hosting takes PluginLinks, Rack takes Hosting, Patterns takes PatLinks and the queue.
    // Moving one above something it uses would let its constructor see an object that does not
    // exist yet.
    TSongFixture SongRig;
    TSongState& Song = SongRig.Song;
    TPresetPluginLinks PluginLinks;
    TPluginHosting Hosting{SongRig.Mix, SongRig.Posts, PluginLinks};
    TRecordingChannelLinks ChannelLinks;
    TChannelRack Rack{Hosting, Song, ChannelLinks};
    TRecordingPatternLinks PatLinks;
    TLFMsgHandler_MW VisMsgQueue{64};
    TSongPatterns Patterns{Song, SongRig.Mix, PatLinks, VisMsgQueue};
    TStillMainWindowLinks MainWindow;
    TStateControllerLinks Controllers;
    TStateEditorLinks Editor;
    TStateSettingsLinks Settings;
};

// Rigs that exist at the same time must be destroyed in reverse order, because each one puts back
// the program folder it found.
struct TPresetRig {
    TPresetRig()
    {
        OldFolder = ProgramFolder;
        ProgramFolder = Utf8ToUtf16(Temp.Folder + "/");
        Hosting.PresetLinks = &Links;
        // Drops boxes left by an earlier test, so that a test counts only its own.
        TakeShownMessageBoxes();
    }
    ~TPresetRig()
    {
        // Plugins are closed while the program folder still points to the temporary one and while
        // the project, model and links they may use are alive.
        for (auto& Slot : Slots)
            Slot->ClosePlugin();
        ProgramFolder = OldFolder;
        TakeShownMessageBoxes();
    }
    // A slot of Track holding a keeper named Name.
    TPluginRack& AddSlot(int32_t Track, int32_t Index, const std::u16string& Name, int32_t NumParams = 4)
    {
        // The vector holds pointers, so references handed out earlier stay valid when it grows.
        // Slots owns the object; the mixer track gets a plain pointer to it.
        Slots.push_back(std::make_unique<TPluginRack>(Hosting, Track, Index));
        TPluginRack& Slot = *Slots.back();
        Slot.IsFX = true;
        Hosting.FXTracks[Track].PluginsT[Index] = &Slot;
        // An empty name leaves the slot without a plugin, which is what FirstFreeSlot looks for.
        if (!Name.empty())
            GivePresetKeeper(Slot, Name, NumParams);
        return Slot;
    }
    // The cast is unchecked, so the slot's plugin must have come from GivePresetKeeper.
    static TPresetKeeperPlug& Keeper(TExPlugin& P) { return *static_cast<TPresetKeeperPlug*>(P.BrivoPlug); }
    std::u16string File(const std::string& Rel) const { return Utf8ToUtf16(Temp.Folder + "/" + Rel); }
    void WriteFile(const std::string& Rel, const std::string& Bytes) const
    {
        // Creates the folders in Rel first, since opening a stream does not make them.
        std::filesystem::create_directories(std::filesystem::path(Temp.Folder + "/" + Rel).parent_path());
        std::ofstream(Temp.Folder + "/" + Rel, std::ios::binary) << Bytes;
    }
    std::string ReadFile(const std::string& Rel) const
    {
        // A file that cannot be opened gives an empty string, the same as an empty file.
        std::ifstream F(Temp.Folder + "/" + Rel, std::ios::binary);
        return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
    }

    // Declared first and so destroyed last: the folder is still there when the slots, declared
    // last, go and remove their spare files.
    vntest::TTempFolder Temp;
    std::u16string OldFolder;
    TPresetProject Project;
    TPluginHosting& Hosting = Project.Hosting;
    TPresetEngine Engine;
    TStateModel Model{Project.Song,     Project.Patterns, Project.Rack, Project.MainWindow, Project.Controllers,
                      Project.Editor, Project.Settings, Engine};
    TRecordingPresetLinks Links{Model};
    std::vector<std::unique_ptr<TPluginRack>> Slots;
};

// What the plugin-state loader asks of the mixer and the rack, answered from the rig's slots:
// the first slot without a plugin is free, new channels join the rack routed to the mixer.
class TPresetSampleLinks : public TSampleLinks {
public:
    TPresetSampleLinks(TPluginHosting& Hosting, TChannelRack& Rack) : FHosting(Hosting), FRack(Rack) {}
    int32_t FirstFreeSlot(int32_t Track) override
    {
        // An entry that is null is skipped and not reported as free. With a keeper at 0, null at 1
        // and an empty slot at 2 the answer is 2; with no such slot it is -1.
        for (int32_t I = 0; I < FXSlotCount; ++I)
            if (TPluginRack* Slot = FHosting.FXTracks[Track].PluginsT[I]; Slot && !Slot->IsValid())
                return I;
        return -1;
    }
    void SetSlotPreset(int32_t Track, int32_t Slot, const std::u16string& FileName, int32_t Mode) override
    {
        SlotPresets.push_back({Track, Slot, FileName, Mode});
    }
    TPublicChannel* AddChannel(int32_t) override
    {
        // The new channel's index is the count before it is added. Channels owns the object while
        // the rack's list only points to it, so it must leave that list before this object goes.
        Channels.push_back(std::make_unique<TPublicChannel>(FRack, FRack.ChanList.Count()));
        FRack.ChanList.Add(Channels.back().get());
        return Channels.back().get();
    }
    int32_t ReadChannelState(TChannel&, const std::u16string& FileName, int32_t&) override
    {
        ChannelStates.push_back(FileName);
        return 0;
    }
    bool RoutedToMixer(TChannel&) override { return true; }
    void SetChannelTrack(TChannel& C, int32_t Track) override { ChannelTracks.push_back({&C, Track}); }
    void LoadTrackState(int32_t Track, const std::u16string& FileName) override { TrackStates.push_back({Track, FileName}); }

    struct TSlotPreset {
        int32_t Track, Slot;
        std::u16string FileName;
        int32_t Mode;
    };
    std::vector<TSlotPreset> SlotPresets;
    std::vector<std::unique_ptr<TPublicChannel>> Channels;
    std::vector<std::u16string> ChannelStates;
    std::vector<std::pair<TChannel*, int32_t>> ChannelTracks;
    std::vector<std::pair<int32_t, std::u16string>> TrackStates;

private:
    TPluginHosting& FHosting;
    TChannelRack& FRack;
};

// The rack's sample work over those links, so files of other kinds reach the plugin-state loader.
struct TPresetSampleWork {
    explicit TPresetSampleWork(TPresetRig& R)
        : Voices(R.Project.SongRig.Mix, R.Hosting, R.Project.Song, VoiceLinks), Links(R.Hosting, R.Project.Rack),
          Work(Voices, R.Project.Rack, Links)
    {
    }
    ~TPresetSampleWork()
    {
        // The rack belongs to the rig and lives on, while the channels die with Links. Without the
        // removal its list would keep pointers to deleted channels.
        for (auto& C : Links.Channels)
            Work.Rack.ChanList.Remove(C.get());
    }
    // Order matters here too: Voices uses VoiceLinks, and Work uses both Voices and Links.
    TRecordingVoiceLinks VoiceLinks;
    TVoiceEngine Voices;
    TPresetSampleLinks Links;
    TSampleWork Work;
};
