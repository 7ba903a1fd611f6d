#pragma once
// The engine's graph with its host object's links recorded, and the recorder test plugins that
// call the host through its raw vtable slots: opened on a channel or a mixer slot, one call at a
// time, with their answers.
#include "Units/host/engine/EngineBrivoHost.h"
#include "Units/host/engine/tests/RecordingHostLinks.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"
#include "engine/mixer/tests/PluginSlotRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

enum : int32_t {
    Slot_Dispatcher = 0,
    Slot_OnParamChanged = 1,
    Slot_VoiceKill = 5,
    Slot_VoiceProcessEvent = 6,
    Slot_MIDIOutDelayed = 9,
    Slot_LoadSample = 13,
    Slot_CloseSample = 15,
    Slot_SendBuffer = 20,
    Slot_SampleInfo = 23,
    Slot_MixBuffer = 25,
    Slot_InsBuffer = 26,
    Slot_SuspendOutput = 28,
    Slot_ResumeOutput = 29,
    Slot_SampleRegion = 30,
    Slot_InBuffer = 36,
    Slot_OutBuffer = 37,
};

inline const char* RenderGenFile = "Generators/RecorderGen/RecorderGen.dll";

inline intptr_t Ptr(const void* P) { return reinterpret_cast<intptr_t>(P); }
inline void* DataOf(const TSampleInfo& Info) { return Info.Data; }
inline double RateConvOf(const TSampleInfo& Info) { return Info.SmpRateConv; }

class BrivoHostServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host = Rig.E.BrivoHost();
        ASSERT_NE(Host, nullptr);
        Links = std::make_unique<TRecordingHostLinks>(*Host->Links);
        Host->Links = Links.get();
    }
    void TearDown() override
    {
        if (Host)
            Host->Links = &Links->Engine;
    }

    // RenderGenFile: the recorder that renders itself on the audio thread through Gen_Render.
    TPublicChannel& RecorderChannel(int32_t Target, const char* File = RecorderFile)
    {
        TPublicChannel& C = InsertChannel(Rig.E.Rack(), InsertAtEnd, false);
        C.SetType(ChanType_Generator, true);
        EXPECT_EQ(C.OpenPlugin(NativePluginID(File)), 0);
        TPICriticalSectionLock Lock(Rig.E.Mix().MixLock);
        C.SetTargetFXTrack(Target);
        return C;
    }
    TPluginRack& RecorderSlot(int32_t Track)
    {
        TPluginRack& S = *Rig.E.Mixer().Track(Track).PluginsT[0];
        EXPECT_EQ(S.OpenPlugin(NativePluginID(RecorderFile, PlugClass_NativeEffect)), 0);
        return S;
    }
    static TRecorderHostCall Call(TDSPPlugin& Slot, TRecorderHostCall C)
    {
        Slot.BrivoPlug->Dispatcher(RecorderCallHostSlot, 0, Ptr(&C));
        return C;
    }
    // The host's dispatcher as the plugin calls it.
    static intptr_t Dispatch(TDSPPlugin& Slot, intptr_t ID, intptr_t Index, intptr_t Value)
    {
        return Call(Slot, {Slot_Dispatcher, {ID, Index, Value}}).Result;
    }
    static void* Buffer(TDSPPlugin& Slot, int32_t HostSlot, intptr_t Arg)
    {
        return reinterpret_cast<void*>(Call(Slot, {HostSlot, {Arg}}).Result);
    }
    // A note of the song on the channel, from tick From to To.
    TMixVoice* StartNote(TChannel& C, int32_t From, int32_t To)
    {
        Rig.E.Mix().OutputOpen = true;
        TVoiceTrigger T{};
        InitVoiceTrigger(T, &C);
        T.Start = From;
        T.End = To;
        T.Levels.Pitch = 6000;  // key 60
        T.Levels.Vol = 0.6f;
        T.ReleaseVelocity = 0.8f;
        T.Flags = TF_Song;
        TMixVoice* V = StartVoiceFromTrigger(Rig.E.Voices(), T);
        EXPECT_NE(V, nullptr);
        return V;
    }
    TFXTrack& Track(int32_t N) { return Rig.E.Mixer().Track(N); }
    // A send switched on or off, and the routing lists the host reads rebuilt.
    void Route(int32_t From, int32_t To, bool On)
    {
        TMixerTracks& M = Rig.E.Mixer();
        ASSERT_EQ(M.SetRouteTo(From, To, On ? 3 : 2), On ? 1 : 0);
        M.RebuildMixerRouting();
        M.RefreshRouteTables();
    }
    // Whether another thread may enter the track's buffer lock now.
    static bool FreeForOthers(TFXTrack& T)
    {
        bool Entered = false;
        std::thread([&] {
            Entered = T.BufferLock.TryEnter();
            if (Entered)
                T.BufferLock.Leave();
        }).join();
        return Entered;
    }
    void ClearUsed()
    {
        for (int32_t N = 0; N < FXTrackCount; ++N)
            Track(N).Used = 0;
    }

    TEngineRig Rig;
    TEngineBrivoHost* Host = nullptr;
    std::unique_ptr<TRecordingHostLinks> Links;
};
