#pragma once
// Note voices over a small rack: sampler channels playing generated samples into mixer track 1,
// the mixing resources laid out for short slices, recording links and a seeded generator, and
// a small mix loop that does per tick what the mix routine does for voices.
#include "engine/channels/tests/ChannelRig.h"
#include "engine/mixer/AutomationClipVoices.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/TriggerQueue.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "engine/mixer/VoiceStart.h"
#include "engine/mixer/VoiceTrigger.h"

#include <cmath>
#include <cstring>
#include <vector>

struct TVoiceRig {
    static constexpr int32_t Track = 1;
    static constexpr int32_t Slice = 128;

    TVoiceRig()
    {
        TMixResources& M = Mix();
        M.CreateVoicePools();
        M.SetMixSampleRate(44100);
        M.SetMixBufferLength(4096, false, false);
        Engine.Mix.OutputOpen = true;
        Engine.Random = &Random;
        Engine.SliceLength = Slice;
    }

    TMixResources& Mix() { return Rack.SongRig.Mix; }
    TBufList& Queue() { return *Mix().TriggerQueue; }
    const TVoiceTrigger& Queued(int32_t I) { return *static_cast<TVoiceTrigger*>(Queue().Get(I)); }
    float* TrackBuffer() { return Rack.Hosting.FXTracks[Track].Buffer(); }

    // A sampler channel on track 1 whose sample is Frames of Wave(frame), mono 16-bit, looped
    // over the whole sample unless Looped is false.
    template <class TWave>
    TPublicChannel& AddSampler(int32_t Frames, TWave Wave, bool Looped = true)
    {
        TPublicChannel& C = Rack.Add(ChanType_Sampler);
        C.SetTargetFXTrack(Track);
        TChanWAVSample& S = *C.WAVSample;
        S.SetFormat(1, WF_16I);
        S.AllocWAVP(Frames, true);
        auto* Data = reinterpret_cast<int16_t*>(S.WAVP);
        for (int32_t I = 0; I < Frames; ++I)
            Data[I] = int16_t(std::lround(32767 * Wave(I)));
        S.ComputeSolidLength();
        S.Looped = Looped;
        S.LoopRegion.SampleStart = Looped ? 0 : -1;
        S.LoopRegion.SampleEnd = Frames - 1;
        return C;
    }
    TPublicChannel& AddSampler() { return AddSampler(441, [](int32_t) { return 0.5; }); }

    // A note of Key on Channel at Start, open unless End is given.
    TVoiceTrigger Note(TChannel& Channel, int32_t Key, int32_t Start = 0, int32_t End = OpenNoteEnd,
                       uint32_t Flags = 0)
    {
        TVoiceTrigger T;
        InitVoiceTrigger(T, &Channel);
        T.Start = Start;
        T.End = End;
        T.CutNum = T.CutByNum = 0;
        T.Levels = {0, 1, float(Key * 100), 0, 0};
        T.FinePitch = 0;
        T.Flags = Flags;
        return T;
    }
    TMixVoice* Start(const TVoiceTrigger& T) { return StartVoiceFromTrigger(Engine, T); }

    // Renders one slice of every processed voice into the cleared track 1.
    void RenderSlice()
    {
        std::memset(TrackBuffer(), 0, sizeof(float) * 2 * Slice);
        for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I)
            Engine.Voice(I)->Process(Mix().MainRenderer);
    }

    // One tick of one slice, in the mix routine's order for voices: due triggers start, clips
    // step, ended voices are released or removed, silent masters step, the others step and
    // render.
    void Tick()
    {
        Engine.AtTick = true;
        DrainTriggerQueue(Engine);
        StepAutomationClipVoices(Engine);
        for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
            TMixVoice* V = Engine.Voice(I);
            if (Engine.MixTick >= V->EndPos) {
                if (V->MixState == MS_Killed) {
                    KillAndRemove(Engine, I--);
                    continue;
                }
                V->Release();
                V->Visual_Off();
            }
            if (V->ShortProcess < 0) {
                if (V->MixState > MS_Playing)
                    KillAndRemove(Engine, I--);
                else if (V->ShortProcess == SP_ArpMaster)
                    V->ProcessArpStep();
            }
        }
        for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I)
            if (Engine.Voice(I)->IsRendered())
                Engine.Voice(I)->StepTick();
        RenderSlice();
        ++Engine.MixTick;
    }

    TChannelRig Rack;
    TRecordingVoiceLinks Links;
    Tmt19937 Random{20261216};
    TVoiceEngine Engine{Rack.SongRig.Mix, Rack.Hosting, Rack.SongRig.Song, Links};
};
