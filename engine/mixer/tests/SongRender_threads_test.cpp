// A whole song rendered through the mix routine under the real-time trap: a sampler playing a
// pattern from two playlist clips, a bass synth, an audio clip (started through its hook) and a
// send to a bus with a test effect, written out as a WAV file and measured by sox.
#include "Units/audio/WAVWriter.h"
#include "engine/mixer/KV720Voices.h"
#include "engine/mixer/tests/KV720Rig.h"
#include "engine/mixer/tests/MixRoutineRig.h"
#include "engine/mixer/tests/MixerProcRig.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr int32_t SongTicks = 1152;  // three bars
constexpr int32_t RenderBuffer = 512;
constexpr int32_t RenderFrames = 460 * RenderBuffer;  // the song, then into its loop
constexpr int32_t SynthTrack = 2, BusTrack = 5;
constexpr int32_t SongClipSource = PLTrackItemBaseID + (1 << 16);  // the pattern clips on track 1

// The main volume stays at unity; the recording fake would log on the audio thread.
class TSongTrackLinks : public TRecordingMixerTrackLinks {
public:
    void ApplyMainVolumeRamp(float*) override {}
};

class TSongBassLinks : public TKV720Links {
public:
    explicit TSongBassLinks(TMixerTracks& Mixer) : Mixer(Mixer) {}
    int32_t KV720ChannelCount() override { return 1; }
    TKV720Channel KV720Channel(int32_t) override { return {&Synth, true, &LastL, &LastR, SynthTrack}; }
    TKV720Track KV720Track(int32_t Track) override
    {
        Mixer.Track(Track).Used = 2;
        return {Mixer.Track(Track).Buffer(), &Mixer.Track(Track).BufferLock, &Used};
    }
    TMixerTracks& Mixer;
    TKV720 Synth;
    float LastL = 0, LastR = 0;
    std::atomic<int32_t> Used{0};
};

struct TSongRenderRig : TMixRoutineRig {
    TSongRenderRig()
    {
        if (!BrivoPlugHost)
            CreateBrivoHost();
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        Routine.Mixer = &Proc;
        BuildSong();
    }
    ~TSongRenderRig() { TakeShownMessageBoxes(); }

    void BuildSong()
    {
        TPublicChannel& Sampler = AddSineSong();
        Sampler.SetTargetFXTrack(Track);
        TPLEvent Audio{};
        Audio.ID = 0;  // a clip of channel 0: started through PlayPLClip
        Audio.Time = 768;
        Audio.Length = 384;
        Audio.GroupNum = 2;
        Song().SongPlaylist.InsertTimedEvent(&Audio);

        kv720rig::StartNote(Bass.Synth, 0);
        RoutineLinks.OnBassSynth = [this](int32_t Length) { RenderKV720Voices(Bass, Mix().MainRenderer, Length); };

        EXPECT_EQ(Mixer.SetRouteTo(Track, BusTrack, 1), 1);
        TPluginRack& Slot = *Mixer.Track(BusTrack).PluginsT[0];
        EXPECT_EQ(Slot.OpenPlugin(NativePluginID(GainFile, PlugClass_NativeEffect)), 0);
        Routine.PlayRangeEnd = SongTicks;
        Routine.SongEndTick = SongTicks;
        Play(true);
    }

    // The master output of the whole render, interleaved stereo.
    std::vector<float> Render()
    {
        std::vector<float> Out(size_t(2 * RenderFrames));
        {
            vntest::AudioThreadScope Audio;
            for (int32_t Pos = 0; Pos < RenderFrames; Pos += RenderBuffer) {
                TPICriticalSectionLock Lock(Mix().MixLock);
                Routine.RenderMixToPos(Pos + RenderBuffer);
                const float* Master = Mix().MixBlock.BlockStart();
                std::copy(Master, Master + 2 * RenderBuffer, Out.begin() + 2 * Pos);
                std::fill(Mix().MixBlock.BlockStart(), Mix().MixBlock.BlockStart() + 2 * RenderBuffer, 0.0f);
            }
        }
        return Out;
    }

    TSongTrackLinks TrackLinks;
    TMixerTracks Mixer{Rack.Hosting, TrackLinks};
    TMixerProcessing Proc{Mixer};
    TSongBassLinks Bass{Mixer};
};

// Each voice a playlist item starts adds to that item's activity once.
int32_t VoicesStartedBy(const TRecordingVoiceLinks& Links, int32_t SourceID)
{
    int32_t Count = 0;
    for (int32_t I = 0; I < Links.CallCount(); ++I) {
        const TRecordingVoiceLinks::TCall& Call = Links.Call(I);
        Count += Call.Kind == TRecordingVoiceLinks::PatternRef && Call.ID == SourceID && Call.Value == 1;
    }
    return Count;
}

void RunTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

std::vector<float> RenderSong(bool Workers)
{
    TSongRenderRig Rig;
    Rig.Routine.MultithreadGen = Workers;
    Rig.Routine.WorkerGuard = RunTrapped;
    if (Workers) {
        // The main window's task loop, which the pools took before the routine existed.
        EXPECT_TRUE(Rig.Mix().TaskGroup && !Rig.Mix().Renderers.empty());
        if (Rig.Mix().TaskGroup)
            Rig.Mix().TaskGroup->OnExecute = {TMixRoutine::MixTaskLoop, &Rig.Routine};
    }
    std::vector<float> Out = Rig.Render();
    EXPECT_EQ(Rig.PlaybackLinks.Clips.Count, 1);  // the audio clip, at its start
    EXPECT_EQ(VoicesStartedBy(Rig.Links, SongClipSource), 9);  // eight notes, and the first again after the loop
    EXPECT_EQ(Rig.Song().PlayState, PlayState_Playing);
    EXPECT_EQ(Rig.Song().SongPos, int32_t(RenderFrames / 196.875) % SongTicks);
    return Out;
}

std::string Sox(const std::string& Path)
{
    std::string Out;
    FILE* P = popen(("sox " + Path + " -n stat 2>&1").c_str(), "r");
    char Line[256];
    while (P && fgets(Line, sizeof Line, P))
        Out += Line;
    if (P)
        pclose(P);
    return Out;
}

double SoxField(const std::string& Stat, const std::string& Name)
{
    const size_t At = Stat.find(Name);
    return At == std::string::npos ? -1 : std::stod(Stat.substr(Stat.find(':', At) + 1));
}

TEST(SongRender, TheSongSoundsTheSameEveryRenderAndWithWorkers)
{
    const std::vector<float> A = RenderSong(false);
    const std::vector<float> B = RenderSong(false);
    ASSERT_EQ(A, B);
    const std::vector<float> C = RenderSong(true);
    double MaxDiff = 0;
    for (size_t I = 0; I < A.size(); ++I)
        MaxDiff = std::max(MaxDiff, double(std::fabs(A[I] - C[I])));
    EXPECT_LE(MaxDiff, 1e-6);

    TWAVSample Out;
    Out.SetFormat(2, WF_32F);
    Out.AllocWAVP(RenderFrames, true);
    std::copy(A.begin(), A.end(), reinterpret_cast<float*>(Out.WAVP));
    const std::string Path = (std::filesystem::temp_directory_path() / "velvona_song_render.wav").string();
    SaveWAVFile(Out, std::u16string(Path.begin(), Path.end()));
    const std::string Stat = Sox(Path);
    std::filesystem::remove(Path);
    RecordProperty("sox_stat", Stat);
    EXPECT_NEAR(SoxField(Stat, "Length (seconds)"), RenderFrames / 44100.0, 1e-3) << Stat;
    const double Peak = SoxField(Stat, "Maximum amplitude");
    EXPECT_GT(Peak, 0.2) << Stat;
    EXPECT_LT(Peak, 1.0) << Stat;
    const double RMS = SoxField(Stat, "RMS     amplitude");
    EXPECT_GT(RMS, 0.02) << Stat;
    EXPECT_LT(RMS, Peak) << Stat;
}

// A song of one audio clip, started by the real clip code: silence until the clip's bar, then
// 400 ms of the clip's sample on the master output, then silence again.
struct TClipSongRig : TMixRoutineRig {
    static constexpr int32_t ClipTrack = 2, ClipTime = 384;
    TClipSongRig()
    {
        if (!BrivoPlugHost)
            CreateBrivoHost();
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        Routine.Mixer = &Proc;
        PlaybackLinks.StartClipVoices = true;
        TPublicChannel& C = Rack.Add(ChanType_AudioClip);
        C.SetTargetFXTrack(Track);
        TChanWAVSample& S = *C.WAVSample;
        S.SetFormat(1, WF_16I);
        S.AllocWAVP(44100, true);
        std::fill_n(S.Frames16I(), S.Length, int16_t(16384));
        S.ComputeSolidLength();
        S.Looped = false;
        PlaceAudioClip(C, ClipTrack, ClipTime, 384, 100, 500);  // ClipTrack: the fake's clip track
        Routine.PlayRangeEnd = Routine.SongEndTick = SongTicks;
        Play(true);
    }
    ~TClipSongRig() { TakeShownMessageBoxes(); }

    TSongTrackLinks TrackLinks;
    TMixerTracks Mixer{Rack.Hosting, TrackLinks};
    TMixerProcessing Proc{Mixer};
};

TEST(SongRender, AnAudioClipReachesTheMasterFromItsBar)
{
    TClipSongRig Rig;
    constexpr int32_t Buffers = 240;
    std::vector<float> Out(size_t(2 * Buffers * RenderBuffer));
    {
        vntest::AudioThreadScope Audio;
        for (int32_t B = 0; B < Buffers; ++B) {
            TPICriticalSectionLock Lock(Rig.Mix().MixLock);
            Rig.Routine.RenderMixToPos((B + 1) * RenderBuffer);
            float* Master = Rig.Mix().MixBlock.BlockStart();
            std::copy(Master, Master + 2 * RenderBuffer, Out.begin() + 2 * B * RenderBuffer);
            std::fill(Master, Master + 2 * RenderBuffer, 0.0f);
        }
    }
    ASSERT_EQ(Rig.PlaybackLinks.Clips.Count, 1);
    EXPECT_EQ(VoicesStartedBy(Rig.Links, PLTrackItemBaseID + (TClipSongRig::ClipTrack << 16)), 1);
    const size_t ClipFrame = size_t(TClipSongRig::ClipTime * 196.875);
    const auto Peak = [&](size_t From, size_t To) {
        float P = 0;
        for (size_t I = 2 * From; I < 2 * To; ++I)
            P = std::max(P, std::fabs(Out[I]));
        return P;
    };
    EXPECT_EQ(Peak(0, ClipFrame - RenderBuffer), 0.0f);
    // Half scale at unity clip level, panned centre: about 0.5 on each side.
    EXPECT_NEAR(Peak(ClipFrame + 2000, ClipFrame + 16000), 0.5f, 0.05f);
    const size_t EndFrame = ClipFrame + 17640;
    EXPECT_EQ(Peak(EndFrame + 1000, EndFrame + 20000), 0.0f);
}

} // namespace
