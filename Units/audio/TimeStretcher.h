#pragma once
// Time stretching and pitch shifting through the stretching library: its binding (loaded once,
// on the first engine request, never from the mixing thread), TTimeStretcher, which feeds a
// buffer through one engine into a destination of an exact length (both in TimeStretcher.cpp),
// and StretchSample (StretchSample.cpp).
#include <cstdint>
#include <string>

#include "Units/audio/WAVTypes.h"
#include "platform/elastique/ElastiqueStretch.h"

class TWAVSample;

enum TStretchMode : int32_t {
    TS_Resample = 0,
    TS_E3Generic = 1,
    TS_E3Mono = 2,
    TS_SliceStretch = 3,
    TS_SliceMap = 4,
    TS_Auto = 5,
    TS_E2Generic = 6,
    TS_E2Transient = 7,
    TS_E2Mono = 8,
    TS_E2Speech = 9,
};

// The library's mode code for a stretch mode (-1 outside 0..9), and whether the mode runs on
// the version-2 engine.
int8_t ElastiqueModeCode(int32_t Mode);
bool UsesElastiqueV2(int32_t Mode);

// The binding's factories; LoadElastique fills them from the library.
struct TElastiqueFactories {
    TElPro_CreateInstance ElPro = nullptr;
    TElPro_CreateInstance ElProDirect = nullptr;
    TElProV3_CreateInstance ElProV3 = nullptr;
    TElProV3_CreateInstance ElProV3Direct = nullptr;
    TElResampleSource_CreateInstance ElResampleSource = nullptr;
};

// Loads the library when it is not loaded; false when it (or one of its engine factories) is
// missing, and the next call tries again. Safe to call from several threads at once.
bool LoadElastique();
void UnloadElastique();
// Puts other factories in place of the library's (a test's stand-in engine); null clears them.
void InstallElastiqueFactories(const TElastiqueFactories* Factories);

TElastiqueProIf* CreateElastiqueV2(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode);
TElastiqueProV3Intf* CreateElastiqueV3(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode);
// None, always: the playback resampler runs without a stretch source. It neither loads the
// library nor waits for it, as the mixing thread asks for it.
TElastiqueResampleSourceIf* CreateElastiqueResampleSource(void* Resampler, int32_t NumChannels,
                                                          double SourceRate, double DestRate);

// Time to 0.1..10, then Pitch to 0.1/Time..10/Time and to 0.25..4; returns the new Pitch.
double ClampStretchFactors(double& Time, double& Pitch);

class TTimeStretcher {
public:
    TTimeStretcher() = default;
    ~TTimeStretcher();
    TTimeStretcher(const TTimeStretcher&) = delete;
    TTimeStretcher& operator=(const TTimeStretcher&) = delete;

    // 0, or 1 when no engine came back (library missing or arguments refused).
    int32_t CreateInstance(int32_t OutputBufferSize, int32_t NumChannels, double SampleRate, int32_t Mode);
    void SetFormantPreservation(double Factor, int32_t Order);
    // Reads SourceLength interleaved frames of nChans (1 or 2) channels, 16-bit or float, and
    // writes exactly DestLength interleaved float frames (silence where the engine gave none).
    void TimeStretchWave_32F(const void* SourceBuffer, float* DestBuffer, int32_t SourceLength,
                             int32_t DestLength, double PitchFactor, int32_t nChans, TWAVFormat Format);

    TElastiqueProV3Intf* Elastique3 = nullptr;
    TElastiqueProIf* Elastique2 = nullptr;
    int32_t OutLength = 0;
    bool NeedReset = false;
    TVSTInput StretchInBuffer{nullptr, nullptr};
    int32_t StretchTempBufferSize = 0;
    int32_t CallBackStartPos = 0;
    int32_t CallBackTotal = 0;
    int32_t CallBackLastPos = -1;
    // One frame per output block: channel 1 the stretch factor, channel 2 (stereo) the pitch.
    TWAVSample* FactorsWAVSample = nullptr; // not owned

private:
    void GrowBuffer(int32_t n);
    void ReportProgress(int32_t Position);
    bool FeedBlock(const void* SourceBuffer, int32_t SourceLength, int32_t& InputPosition, int32_t OutputPosition,
                   double PitchFactor, int32_t nChans, TWAVFormat Format, bool& Hold);
    void FactorsAt(int32_t OutputPosition, double PitchFactor, double& Stretch, double& Pitch) const;
};

// StretchSample.cpp: its message when the library is missing (an error box), and the stretch.
extern const char16_t* const ElastiqueMissingText;

// Stretches the whole sample in place to NewLength frames and shifts its pitch, by Mode: in one
// run or slice by slice. SamplesPerBeat (the stretched beat length) places slice-map slices.
void StretchSample(TWAVSample& Sample, int32_t NewLength, double PitchFactor, int32_t Mode, double SamplesPerBeat);
