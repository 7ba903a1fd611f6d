// The mixer tracks' side of the callback output: the output hooks that sum each pair's tracks
// and convert the sum into the driver's format, and the inputs converted into tracks' buffers.
#include "engine/mixer/ASIOOutput.h"

#include "Units/audio/SoundProcs.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXOutputGroups.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/OutputConversion.h"
#include "platform/audio/ASIOSampleTypes.h"

#include <algorithm>

// Runs once per slice. The interleaved sum is split into the two driver channels, and both
// TempOutput pointers then move on so that the next slice continues behind this one. They are
// typed as float pointers but address samples in the driver's format, hence the byte arithmetic:
// 64 frames of 3 bytes advance them by 192.
void TASIOOutput::ASIOOutputHook(int32_t TrackNum)
{
    TFXTrack& T = Mixer.Track(TrackNum);
    const int32_t N = Output.Routine.SliceLength;
    bool Produced;
    float* S = SumOutputGroup(Mixer, T, N, Produced);
    // Applied before the peaks are taken, so clipping is judged on the level that really goes out.
    Mixer.Links.ApplyMainVolumeRamp(S);
    const TAsioProp& P = Details.Properties[size_t(T.AsioOutBufferNum)];
    if (P.ToClip) {
        float PeakL = 0, PeakR = 0;
        UpdatePeakLR(S, N, PeakL, PeakR);
        if (TrackNum == MasterFXTrack && ASIOClipEnabled)
            ASIOClipBits |= (PeakL > 1.0f ? ClippedLeft : 0) | (PeakR > 1.0f ? ClippedRight : 0);
    }
    auto* Left = reinterpret_cast<uint8_t*>(T.TempOutput.Left);
    auto* Right = reinterpret_cast<uint8_t*>(T.TempOutput.Right);
    FloatToASIOSamples(P.DataType, S, 2, Left, N);
    FloatToASIOSamples(P.DataType, S + 1, 2, Right, N);
    const size_t Bytes = size_t(P.DataSize) * size_t(N);
    T.TempOutput = {reinterpret_cast<float*>(Left + Bytes), reinterpret_cast<float*>(Right + Bytes)};
}

void TASIOOutput::FetchASIOInputs()
{
    for (const int32_t T : ASIOInputTracks)
        FeedASIOInputs(T);
}

// Interleaves up to two driver channels into the track's buffer, each with its own sample type.
// The input pointers advance by a slice in bytes, as in ASIOOutputHook.
void TASIOOutput::FeedASIOInputs(int32_t TrackNum)
{
    TFXTrack& T = Mixer.Track(TrackNum);
    const int32_t N = Output.Routine.SliceLength;
    T.Used = 2;
    float* Buffer = T.Buffer();
    float** Slots[2] = {&T.TempInput.Left, &T.TempInput.Right};
    const size_t Count = std::min<size_t>(T.AsioInBufferNum.size(), 2);
    for (size_t K = 0; K < Count; ++K) {
        const TAsioProp& P = Details.Properties[size_t(T.AsioInBufferNum[K])];
        auto* In = reinterpret_cast<uint8_t*>(*Slots[K]);
        ASIOSamplesToFloat(P.DataType, In, Buffer + K, 2, N);
        *Slots[K] = reinterpret_cast<float*>(In + size_t(P.DataSize) * size_t(N));
    }
    // A mono input plays on both sides.
    if (Count == 1)
        for (int32_t F = 0; F < N; ++F)
            Buffer[2 * F + 1] = Buffer[2 * F];
}
