#pragma once
// A demo project for offline renders over the recording rig: the sine sampler song on track 1
// sending to a bus with a gain effect (track 5), the bass synth behind a 512-sample latency
// effect on track 2, a tone generator on track 3, an audio clip on track 4, two song markers;
// the render with its links installed where the engine will install them, and helpers that
// run a render to its end on this thread and read the files back.
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/KV720Voices.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/tests/FXTrackRecordingRig.h"
#include "engine/mixer/tests/KV720Rig.h"
#include "engine/mixer/tests/RenderFileBytes.h"
#include "engine/channels/PublicChannel.h"
#include "platform/vcl/Synchronize.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

// The bass synth of the demo project, playing one held note into its track.
class TRenderBassLinks : public TKV720Links {
public:
    explicit TRenderBassLinks(TMixerTracks& Mixer) : Mixer(Mixer) {}
    int32_t KV720ChannelCount() override { return 1; }
    TKV720Channel KV720Channel(int32_t) override { return {&Synth, true, &LastL, &LastR, Track}; }
    TKV720Track KV720Track(int32_t T) override
    {
        Mixer.Track(T).Used = 2;
        return {Mixer.Track(T).Buffer(), &Mixer.Track(T).BufferLock, &Used};
    }
    static constexpr int32_t Track = 2;
    TMixerTracks& Mixer;
    TKV720 Synth;
    float LastL = 0, LastR = 0;
    std::atomic<int32_t> Used{0};
};

// What the render asked of the GUI side, in order.
class TRecordingRenderLinks : public TRenderLinks {
public:
    TRenderProjectInfo ProjectInfo() override { return Info; }
    void ShowRenderRunning(bool Running) override { Calls.push_back(Running ? "Running" : "Idle"); }
    int32_t Synced() override { return SyncedValue; }
    void SetSynced(int32_t Value) override { SyncedValue = Value; }
    void SetChannelInterpolation(int32_t IP, int32_t Flags, bool Dither) override
    {
        Calls.push_back("Interpolation " + std::to_string(IP) + " " + std::to_string(Flags) + (Dither ? " dither" : ""));
    }
    void WarnWithDontShow(const std::u16string& Text) override { Warnings.push_back(Text); }
    void PlaySkinSound(const std::u16string& Name) override { Sounds.push_back(Name); }

    TRenderProjectInfo Info{"Demo Song", "Rendered in a test", "Electronic", "Velvona Tests", "https://example.org", u""};
    int32_t SyncedValue = 1;
    std::vector<std::string> Calls;
    std::vector<std::u16string> Warnings, Sounds;
};

struct TRenderRig : TRecordingRig {
    static constexpr int32_t SynthTrack = 2, ToneTrack = 3, ClipTrack = 4, BusTrack = 5;
    static constexpr int32_t SongFrames = 151200; // 768 ticks of 196.875 frames
    static constexpr int32_t LatencyFrames = 512;

    TRenderRig()
    {
        Proc.Slice.RecordingState = 0;
        RoutineLinks.OnBeginRenderCapture = [this] { Render.BeginRenderCapture(); };
        RoutineLinks.OnSliceMarker = [this](const std::u16string& Name) { Render.AddRegionMarker(Name); };
        TVoiceRig::Links.OnNoteMarker = [this](TChannel& C) { Render.AddNoteMarker(C); };
        Rack.Rack.ChanList.GetChannel(0)->PluginName = u"Sine";
    }
    ~TRenderRig() { TakeShownMessageBoxes(); }

    // The whole demo project on top of the sine song.
    void BuildDemo()
    {
        kv720rig::StartNote(Bass.Synth, 0);
        RoutineLinks.OnBassSynth = [this](int32_t Length) { RenderKV720Voices(Bass, Mix().MainRenderer, Length); };
        TPluginRack& Latency = *Mixer.Track(SynthTrack).PluginsT[0];
        EXPECT_EQ(Latency.OpenPlugin(NativePluginID(DelayFile, PlugClass_NativeEffect)), 0);
        Latency.BrivoPlug->ProcessParam(0, LatencyFrames, REC_UpdateValue);
        Latency.Latency = LatencyFrames;

        TPublicChannel& Tone = Rack.Add(ChanType_Generator);
        EXPECT_EQ(Tone.OpenPlugin(NativePluginID(ToneFile)), 0);
        Tone.SetTargetFXTrack(ToneTrack);
        Tone.PluginName = u"Tone";

        TPublicChannel& Clip = Rack.Add(ChanType_AudioClip);
        Clip.SetTargetFXTrack(ClipTrack);
        Clip.PluginName = u"Clip";
        TChanWAVSample& S = *Clip.WAVSample;
        S.SetFormat(1, WF_16I);
        S.AllocWAVP(22050, true);
        for (int32_t I = 0; I < S.Length; ++I)
            S.Frames16I()[I] = int16_t(8000 * std::sin(I * 0.05));
        S.ComputeSolidLength();
        S.Looped = false;
        PlaybackLinks.StartClipVoices = true;
        PlaceAudioClip(Clip, ClipTrack, 384, 192, 0, 22049);

        EXPECT_EQ(Mixer.SetRouteTo(Track, BusTrack, 1), 1);
        EXPECT_EQ(Mixer.Track(BusTrack).PluginsT[0]->OpenPlugin(NativePluginID(GainFile, PlugClass_NativeEffect)), 0);
        Song().SongMarkers.Markers.push_back({192, 0, u"Verse"});
        Song().SongMarkers.Markers.push_back({576, 0, u"Drop"});
    }

    std::u16string Out(const std::string& Name = "Song.wav") { return Folder.Path16(Name); }
    // Starts the render and runs the GUI thread's part until it has ended.
    void RenderToEnd(const TRenderOptions& Options, const std::string& Name = "Song.wav")
    {
        Render.StartRendering(Out(Name), Options);
        WaitForEnd();
    }
    void WaitForEnd()
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (Render.Rendering() && std::chrono::steady_clock::now() < Deadline) {
            CheckSynchronize();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(Render.Rendering());
    }
    bool Exists(const std::string& Name) const { return std::filesystem::exists(Folder.Path(Name)); }
    std::vector<uint8_t> Bytes(const std::string& Name) const
    {
        std::ifstream F(Folder.Path(Name), std::ios::binary);
        return {std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
    }
    // The samples of a 16- or 24-bit stereo file's data chunk, as integers.
    std::vector<int32_t> Samples(const std::string& Name, int32_t Bytes24Or16) const
    {
        const std::vector<uint8_t> Data = vntest::RiffChunk(Bytes(Name), "data", 12);
        std::vector<int32_t> Out;
        for (size_t I = 8; I + size_t(Bytes24Or16) <= Data.size(); I += size_t(Bytes24Or16)) {
            int32_t V = 0;
            for (int32_t B = Bytes24Or16 - 1; B >= 0; --B)
                V = (V << 8) | Data[I + size_t(B)];
            const int32_t Shift = 32 - 8 * Bytes24Or16;
            Out.push_back(int32_t(uint32_t(V) << Shift) >> Shift);
        }
        return Out;
    }

    TRenderBassLinks Bass{Mixer};
    TRecordingRenderLinks RenderLinks;
    TOfflineRender Render{Routine, Mixer, Rec, Delays, Output, Rack.Rack, RenderLinks};
};
