#pragma once
// The benchmarks' song in the engine's object graph: 16 looped sine samplers playing a pattern of
// four notes from two playlist clips (768 ticks), each channel on one of the first eight mixer
// tracks; renders run to their end on this thread.
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChanWAVSample.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/VoiceEngine.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "platform/win/PICriticalSection.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace graphsong {
constexpr int32_t Channels = 16;

// Mixes on the render thread alone, as a rig without a threading map does.
inline void MixOnOneThread(TEngineObjects& E)
{
    E.Hosting().Settings.MultithreadedMixer = false;
    E.MixerProcessing().RebuildMixerThreadingMap();
}

// Renders File to its end; with PeakVoices, the most voices that sounded between two blocks.
inline void RenderToEnd(TEngineObjects& E, const std::string& File, const TRenderOptions& Options,
                        int32_t* PeakVoices = nullptr)
{
    E.StartRendering(Utf8ToUtf16(File), Options);
    while (E.Rendering()) {
        CheckSynchronize();
        if (PeakVoices) {
            TPICriticalSectionLock Lock(E.Routine().Voices.Mix.MixLock);
            *PeakVoices = std::max(*PeakVoices, E.Routine().Voices.ActiveVoiceCount());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
} // namespace graphsong

// The same samples, notes, clips and tracks as the rig's sampler song of Render_bench.
struct TGraphRender {
    TGraphRender()
    {
        char Pattern[] = "/tmp/velvona-render-bench-XXXXXX";
        Folder = mkdtemp(Pattern);
        graphsong::MixOnOneThread(E);
        TChannelRack& Rack = E.Rack();
        for (int32_t C = 0; C < graphsong::Channels; ++C) {
            TPublicChannel& S = C == 0 ? *Rack.ChanList.GetChannel(0) : InsertChannel(Rack, InsertAtEnd, false);
            const double Amplitude = C == 0 ? 0.4 : 0.05, Period = 441.0 / (C == 0 ? 1 : 1 + C * 0.05);
            SetSine(S, Amplitude, Period);
            S.SetTargetFXTrack(1 + C % 8);
        }
        auto& Notes = E.Song().PatternTable[1].NoteRecChan;
        Notes = std::make_unique<TNoteRecChannel>();
        for (int32_t Beat = 0; Beat < 4; ++Beat)
            Notes->AddNoteEvent(Beat * 96, PianoRollItemID, 48, 60 + 7 * (Beat & 1), 0, DefaultNoteLevels);
        for (int32_t Bar = 0; Bar < 2; ++Bar) {
            TPLEvent Clip{};
            Clip.ID = PatternItemBaseID + (1 << 16);
            Clip.Time = Bar * 384;
            Clip.Length = 384;
            Clip.NoteNum = int16_t(LastPLTrack - 1);
            Clip.ClipStart = Clip.ClipEnd = -1;
            E.Song().SongPlaylist.InsertTimedEvent(&Clip);
        }
    }
    ~TGraphRender() { std::filesystem::remove_all(Folder); }
    // A looped mono 16-bit sine of 441 frames.
    static void SetSine(TPublicChannel& C, double Amplitude, double Period)
    {
        TChanWAVSample& S = *C.WAVSample;
        S.SetFormat(1, WF_16I);
        S.AllocWAVP(441, true);
        auto* Data = reinterpret_cast<int16_t*>(S.WAVP);
        for (int32_t I = 0; I < 441; ++I)
            Data[I] = int16_t(std::lround(32767 * Amplitude * std::sin(2 * M_PI * I / Period)));
        S.ComputeSolidLength();
        S.Looped = true;
        S.LoopRegion.SampleStart = 0;
        S.LoopRegion.SampleEnd = 440;
    }
    void RenderToEnd(const TRenderOptions& Options) { graphsong::RenderToEnd(E, Folder + "/Song.wav", Options); }

    std::string Folder;
    TEngineObjects E;
};
