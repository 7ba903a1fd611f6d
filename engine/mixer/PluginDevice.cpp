/*
 * Installs a mixing hook on the tracks routed to the host's stereo pairs and writes their mix into
 * the host's buffers. SetPluginOutputLength sizes the mix buffer and then sets the hooks; a later
 * change of routing or pair count needs SetupPluginOutputHooks again, since the hooks and the
 * unused list are built from the values of that moment. The hooks capture this device, so it must
 * outlive them.
 */
#include "engine/mixer/PluginDevice.h"

#include "Units/audio/SoundProcs.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXOutputGroups.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>

bool TPluginDevice::LinkPluginOutput(std::string& ErrorText)
{
    TPICriticalSectionLock Lock(Output.Mix.MixLock);
    if (!Output.Links.PluginMode()) {
        ErrorText = "Couldn't link to the plugin.";
        return false;
    }
    for (int32_t I = 1; I <= HostOutputCount; ++I)
        Output.MixOutItems.push_back({"VN " + std::to_string(I), "^^External^Plugin - channel " + std::to_string(I)});
    return true;
}

void TPluginDevice::SetPluginOutputLength()
{
    // A host block of 64 still gives a buffer of 256; one of 512 gives 512.
    Output.Mix.MixBufferLength = std::max(MinPluginMixBufferLength, HostBlockLength);
    SetupPluginOutputHooks();
}

void TPluginDevice::SetupPluginOutputHooks()
{
    // A track routed outside 0..HostOutputCount-1 yields -1, so it belongs to no pair.
    auto PairOf = [this](int32_t T) {
        const int32_t O = Mixer.Track(T).OutputChanNum;
        return O >= 0 && O < HostOutputCount ? O : -1;
    };
    InstallOutputGroupHooks(Mixer, Output.Routine.SliceLength, PairOf, [this](int32_t T, int32_t, int32_t O) {
        TFXTrack& Tr = Mixer.Track(T);
        Tr.MixProc = [this](int32_t N) { PluginOutputHook(N); };
        Tr.AsioOutBufferNum = O * 2;
    });
    // With three pairs and tracks on pairs 0 and 2 only, the list becomes {2}.
    UnusedHostOutputs.clear();
    for (int32_t O = 0; O < HostOutputCount; ++O) {
        bool Used = false;
        for (int32_t T = 0; T < FXTrackCount && !Used; ++T)
            Used = Mixer.Track(T).OutputChanNum == O;
        if (!Used)
            UnusedHostOutputs.push_back(O * 2);
    }
}

void TPluginDevice::PluginOutputHook(int32_t TrackNum)
{
    TFXTrack& T = Mixer.Track(TrackNum);
    const int32_t N = Output.Routine.SliceLength;
    bool Produced;
    float* S = SumOutputGroup(Mixer, T, N, Produced);
    if (Produced)
        Mixer.Links.ApplyMainVolumeRamp(S);
    // The copy runs even when nothing was produced, because the write pointers must advance by one
    // slice either way.
    if (HostInterleaved) {
        std::copy_n(S, 2 * size_t(N), T.TempOutput.Left);
        // An interleaved frame takes two floats, so a slice of 64 moves the pointer by 128 and the
        // next slice follows directly.
        T.TempOutput.Left += 2 * N;
    } else {
        for (int32_t F = 0; F < N; ++F) {
            T.TempOutput.Left[F] = S[2 * F];
            T.TempOutput.Right[F] = S[2 * F + 1];
        }
        T.TempOutput.Left += N;
        T.TempOutput.Right += N;
    }
    if (TrackNum != MasterFXTrack && T.Filled)
        ClearStereoBuffer(T.Buffer(), N);
}
