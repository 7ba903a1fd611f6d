#include "engine/app/EngineObjects.h"

#include "Units/audio/Envelope.h"
#include "Units/host/BrivoHost.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/tests/PluginScanTree.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/tests/SampleLoadRig.h"
#include "engine/files/StateFileSave.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

#include "platform/win/CodePage.h"
#include "platform/win/NamedObjectOwner.h"
#include "platform/win/NamedSharedMemory.h"
#include "testing/TempFolder.h"

#include <unistd.h>

#include <gtest/gtest.h>

// A new engine is an empty project ready to play: one sampler channel at the default tempo,
// the workers running the mix routine's jobs, no device open; freed, it leaves no host object
// or event-value service behind it.
TEST(EngineObjects, ANewEngineIsAnEmptyProjectReadyToPlay)
{
    const bool HadHost = BrivoPlugHost != nullptr;
    {
        TEngineObjects E;
        ASSERT_EQ(E.Rack().ChanList.Count(), 1);
        EXPECT_EQ(E.Rack().ChanList.GetChannel(0)->ChanType, ChanType_Sampler);
        EXPECT_DOUBLE_EQ(E.Song().GetProjectTempo(), 140);
        EXPECT_EQ(E.Output().OutputDeviceKind, OutputKind_None);
        if (E.Mix().TaskGroup) {
            EXPECT_EQ(E.Mix().TaskGroup->OnExecute.Code, &TMixRoutine::MixTaskLoop);
            EXPECT_EQ(E.Mix().TaskGroup->OnExecute.Data, &E.Routine());
        }
        EXPECT_NE(BrivoPlugHost, nullptr);
        EXPECT_NE(InstalledEventValues(), nullptr);
    }
    EXPECT_EQ(BrivoPlugHost != nullptr, HadHost);
    EXPECT_EQ(InstalledEventValues(), nullptr);
}

// Shared memory that a killed bridge left behind is gone once an engine has started; a live
// bridge's stays.
TEST(EngineObjects, StartUpSweepsNamedObjectsOfDeadBridges)
{
    const std::string Dead = "enginetest" + std::to_string(getpid()) + "d";
    const std::string Live = "enginetest" + std::to_string(getpid()) + "l";
    TNamedObjectOwner LiveOwner;
    ASSERT_TRUE(LiveOwner.Acquire(Live));
    ASSERT_TRUE(TNamedMapping::OpenOrCreate(Dead + "_memory", 16));
    ASSERT_TRUE(TNamedMapping::OpenOrCreate(Live + "_memory", 16));
    TEngineObjects E;
    EXPECT_TRUE(ListNamedObjects(Dead).empty());
    EXPECT_EQ(ListNamedObjects(Live + "_").size(), 1u);
}

// A sample file dropped past the last channel becomes a channel of its own; a channel state
// file loaded into a channel gives it the saved channel's sample.
TEST(EngineObjects, SampleFilesAndChannelStatesReachTheRack)
{
    vntest::TTempFolder Folder;
    WriteTestWAV(Folder.Path("Tone.wav"), 44100, 441, TestTone);
    TEngineObjects E;
    TPublicChannel* Added = AddSampleChannel(E.SampleWork(), -1, Folder.Path16("Tone.wav"));
    ASSERT_NE(Added, nullptr);
    ASSERT_EQ(E.Rack().ChanList.Count(), 2);
    EXPECT_EQ(E.Rack().ChanList.GetChannel(1), Added);
    EXPECT_EQ(Added->WAVSample->Length, 441);

    TStateTarget Saved;
    Saved.Channel = Added;
    ASSERT_EQ(SaveStateFile(Folder.Path16("Tone.bst"), sfChannel, Saved, false, E.Model()), 0);
    TPublicChannel& First = *E.Rack().ChanList.GetChannel(0);
    LoadPublicChannelSample(E.SampleWork(), First, Folder.Path16("Tone.bst"), 0);
    EXPECT_EQ(First.WAVSample->Length, 441);
}

// A global LFO keeps its phase with the song: one step per tick the mix routine plays.
TEST(EngineObjects, AGlobalLFOMovesOnWithEveryTick)
{
    TEngineObjects E;
    TEnvelope LFO;
    LFO.Flags |= EF_LFOGlobal;
    LFO.LFOStep = 3;
    RegisterTempoSyncedEnvelope(LFO);
    E.Play(true);
    {
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        const int32_t Goal = E.Voices().MixTick + 10;
        while (E.Voices().MixTick < Goal)
            E.Routine().RenderMixToPos(E.Routine().NextTickPos + 1);
    }
    E.Stop();
    LFO.Flags &= ~EF_LFOGlobal;
    RegisterTempoSyncedEnvelope(LFO);
    EXPECT_EQ(LFO.GlobalLFOPos, 10u * 3);
}

// Changing a colour group's arpeggio makes that group's sounding voices find their step
// again; other groups' voices keep theirs.
TEST(EngineObjects, AnArpeggioChangeReachesTheVoicesOfItsColourGroup)
{
    vntest::TTempFolder Folder;
    WriteTestWAV(Folder.Path("Tone.wav"), 44100, 441, TestTone);
    TEngineObjects E;
    E.Mix().OutputOpen = true;
    TPublicChannel& C = *E.Rack().ChanList.GetChannel(0);
    LoadPublicChannelSample(E.SampleWork(), C, Folder.Path16("Tone.wav"), 0);
    TMixVoice* Voices[2] = {};
    for (int32_t Color = 0; Color < 2; ++Color) {
        TVoiceTrigger T;
        InitVoiceTrigger(T, &C);
        T.Start = 0;
        T.End = OpenNoteEnd;
        T.CutNum = T.CutByNum = 0;
        T.Flags = uint32_t(Color);
        Voices[Color] = StartVoiceFromTrigger(E.Voices(), T);
        ASSERT_NE(Voices[Color], nullptr);
    }
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    C.InvalidateArpTable(1);
    EXPECT_FALSE(Voices[0]->InvalidArpStep);
    EXPECT_TRUE(Voices[1]->InvalidArpStep);
}

// A project's plugin reference is looked up through the engine's plugin scanner, which then
// remembers the folder for the next one.
TEST(EngineObjects, PluginReferencesAreFoundThroughTheEnginesScanner)
{
    scan_tree::TScanTree T;
    T.Elf("Plugins/VST/moved/Found.so");
    std::unique_ptr<TPluginScanner> Before = std::move(PluginScanner);
    InitPluginScanner(T.Path16(""), false);
    T.UseOnlyTreeFolders(*PluginScanner);
    {
        TEngineObjects E;
        EXPECT_EQ(E.Hosting().Links.LocatePluginFile("Found.dll|name=Found", true, -1),
                  T.Path("Plugins/VST/moved/Found.so"));
        EXPECT_EQ(PluginScanner->LastLocatedFilePath, T.Path16("Plugins/VST/moved/"));
        EXPECT_EQ(E.Hosting().Links.LocatePluginFile("Nowhere.dll", true, -1), "");
    }
    PluginScanner = std::move(Before);
}

// The levels a project was saved with come back with it: the master controls and the mixer's
// track levels are written from, and read into, the engine's own values, as the channels' are.
TEST(EngineObjects, AProjectKeepsTheLevelsItWasSavedWith)
{
    TEngineObjects E;
    vntest::TTempFolder Files;
    const std::u16string File = Utf8ToUtf16(Files.Path("Levels.vnp"));
    const int32_t IDs[] = {GlobalMainVol, GlobalMainPitch, FXEventID(3, 0, FXItemVol), FXEventID(3, 0, FXItemPan),
                           FXEventID(0, 0, FXItemStereoSep), CI_Vol, CI_Pan};
    std::vector<int32_t> Saved;
    for (const int32_t ID : IDs)
        Saved.push_back(SetEventValue(ID, 5000, EV_Write));
    ASSERT_EQ(E.SaveProject(File), 0);
    for (const int32_t ID : IDs)
        SetEventValue(ID, 9000, EV_Write);
    ASSERT_EQ(E.LoadProject(File), 0);
    for (size_t I = 0; I < std::size(IDs); ++I)
        EXPECT_EQ(SetEventValue(IDs[I], 0, EV_Read), Saved[I]) << std::hex << IDs[I];
}
