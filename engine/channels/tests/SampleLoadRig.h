/*
 * Lets a test load samples into channels without a GUI or plugins. A test sets the answer fields
 * of the recording links, runs a load through the rig's Work, then reads back what the hooks
 * stored, while decoding still goes to the real base class. The WAV writer supplies input whose
 * frames are known, so results can be compared with a formula.
 */
#pragma once
// Channels over the real voice engine with the sample-loading links faked: a loader that
// counts its decodes, recording GUI hooks and answers for the tempo dialogs, and WAV files
// written in the test.
#include "engine/channels/ChannelSample.h"
#include "engine/channels/ChannelStateFile.h"
#include "engine/channels/SampleLinks.h"
#include "engine/mixer/tests/VoiceRig.h"
#include "testing/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

class TRecordingSampleLinks : public TSampleLinks {
public:
    int32_t ReadSampleFile(TWAVSample& Sample, const std::u16string& FileName, TChannelRenderRequest& Render) override
    {
        // Counted before the base class reads the file, so a read that fails still adds one.
        ++Decodes;
        return TSampleLinks::ReadSampleFile(Sample, FileName, Render);
    }
    std::u16string PluginID(TChannel&) override { return Plugin; }
    void HandFileToPlugin(TChannel&, const std::u16string& FileName) override { Calls.push_back(u"plugin " + FileName); }
    void TellPluginStretch(TChannel&, float Beats) override { StretchBeats.push_back(Beats); }
    bool WirrowizingAllowed(TPublicChannel&) override { return Wirrow; }
    void UpdateKV720Controls(TChannel&) override { ++KV720Refreshes; }
    void LoadTrackState(int32_t Track, const std::u16string&) override { TrackStates.push_back(Track); }
    int32_t ReadChannelState(TChannel& C, const std::u16string& FileName, int32_t& FoundKind) override
    {
        Calls.push_back(u"state " + FileName);
        // Both flags are taken during the call, because after the load has returned a test could
        // no longer tell whether this thread held the mixer lock.
        StateReadLocked = C.Hosting.Mix.MixLock.IsHeldByCurrentThread();
        StateReadMarked = ChannelStateLoading;
        FoundKind = StateKind;
        if (StateResult == ChannelStateRead)
            C.ChanType = ChanType_Generator;  // as a generator template makes it
        return StateResult;
    }
    void ShowHint(const std::u16string& Text) override { Hints.push_back(Text); }
    void ShowPreviewWaveform(const TWAVSample&) override { ++Waveforms; }
    bool FastSamplePreview() override { return FastPreview; }
    int32_t PluginSampleRequestBits(TChannel&) override { return RequestBits; }
    void SetBassSynthWaveform(TChannel&, const TWAVSample& Sample) override { Published(u"synth", Sample); }
    void PublishSampleToPlugin(TChannel&, const TWAVSample& Sample) override { Published(u"plugin", Sample); }
    void CheckAudioClip(TPublicChannel&) override { ++ClipChecks; }
    int32_t FancyAnimationsLevel() override { return AnimationLevel; }
    std::vector<std::u16string> ChooseSampleFiles(const std::u16string& StartFile) override
    {
        DialogStart = StartFile;
        return Chosen;
    }
    int32_t ChooseTempo(const std::u16string& Text, const std::vector<std::u16string>& Offered) override
    {
        DialogText = Text;
        Choices = Offered;
        return TempoChoice;
    }
    bool AskYesNo(const std::u16string& Text) override
    {
        Questions.push_back(Text);
        return false;
    }

    // The receiver and the published sample's frames, channels and format.
    void Published(const std::u16string& To, const TWAVSample& Sample)
    {
        // Plain values are copied because the sample may change after the call; a second
        // publication overwrites the first.
        PublishedTo = To;
        PublishedFrames = Sample.Length;
        PublishedChans = Sample.FNumChans;
        PublishedFloat = Sample.FFormat == WF_32F;
        PublishedInRAM = Sample.IsInRAM();
    }

    int32_t Decodes = 0, Waveforms = 0, ClipChecks = 0;
    int32_t RequestBits = 0, PublishedFrames = 0, PublishedChans = 0, AnimationLevel = 2;
    bool PublishedFloat = false, PublishedInRAM = false;
    int32_t StateResult = ChannelStateRead, StateKind = -1;
    bool StateReadLocked = false, StateReadMarked = false, Wirrow = false;
    int32_t KV720Refreshes = 0;
    std::vector<int32_t> TrackStates;
    std::u16string PublishedTo, DialogStart;
    std::vector<std::u16string> Chosen;
    int32_t TempoChoice = 0;
    bool FastPreview = false;
    std::u16string Plugin, DialogText;
    // Calls holds plugin and state entries together, so their relative order can be checked.
    std::vector<std::u16string> Calls, Hints, Questions, Choices;
    std::vector<float> StretchBeats;
};

// Members are built in the order declared: Rig refers into Voices, and Work takes the engine, the
// rack and the links, so these must stay above it.
struct TSampleLoadRig {
    TVoiceRig Voices;
    TChannelRig& Rig = Voices.Rack;
    TRecordingSampleLinks Links;
    TSampleWork Work{Voices.Engine, Rig.Rack, Links};
    vntest::TTempFolder T;
};

// A mono 16-bit WAV of Frames frames at Rate; Value gives each frame in -1..1. With Tempo > 0
// an "acid" chunk carries it.
inline void WriteTestWAV(const std::string& Path, int32_t Rate, int32_t Frames,
                         const std::function<double(int32_t)>& Value, float Tempo = 0)
{
    std::string Data;
    for (int32_t i = 0; i < Frames; ++i) {
        // Clamping comes first because a value above 1 would not fit 16 bits. 0.5 gives 16383.5,
        // rounded to 16384; -1 gives -32767, so -32768 is never written.
        const int16_t V = int16_t(std::lround(std::clamp(Value(i), -1.0, 1.0) * 32767));
        Data += char(V & 0xFF);
        Data += char((V >> 8) & 0xFF);
    }
    // Lowest byte first, as RIFF needs: LE(44100, 4) gives the hex bytes 44 AC 00 00.
    auto LE = [](uint32_t V, int Bytes) {
        std::string S;
        for (int b = 0; b < Bytes; ++b)
            S += char((V >> (8 * b)) & 0xFF);
        return S;
    };
    std::string Body = "WAVE";
    // 16 bytes of PCM format, where bytes per second are the rate times the 2 bytes of a mono
    // frame: 44100 Hz gives 88200.
    Body += "fmt " + LE(16, 4) + LE(1, 2) + LE(1, 2) + LE(uint32_t(Rate), 4) + LE(uint32_t(Rate) * 2, 4) + LE(2, 2) +
            LE(16, 2);
    // The fields add up to the 24 bytes the chunk declares, with the tempo's float bits last: 120
    // is 0x42F00000, written 00 00 F0 42.
    if (Tempo > 0) {
        uint32_t TempoBits;
        std::memcpy(&TempoBits, &Tempo, 4);
        Body += "acid" + LE(24, 4) + LE(4, 4) + LE(60, 2) + LE(0, 2) + LE(0, 4) + LE(0, 4) + LE(4, 2) + LE(4, 2) +
                LE(TempoBits, 4);
    }
    Body += "data" + LE(uint32_t(Data.size()), 4) + Data;
    // The RIFF size leaves out its own 8-byte header: 1000 frames without a tempo give 4 + 24 + 8
    // + 2000 = 2036. The temporary stream closes at the end of the statement, so a load can open
    // the file right after.
    std::ofstream(Path, std::ios::binary) << "RIFF" << LE(uint32_t(Body.size()), 4) << Body;
}

// Peaks at 0.5, so the writer does not clip it, and repeats about every 126 frames.
inline double TestTone(int32_t i) { return 0.5 * std::sin(i * 0.05); }
