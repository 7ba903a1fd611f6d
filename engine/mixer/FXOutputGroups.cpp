/*
 * Groups the tracks that play to one device output pair so that a single track per pair writes to
 * the device. Installation leaves each track a MixProc hook and MixTrackNum, the group's earliest
 * track. While mixing, the hooks gather audio in that track's sum buffer and its Filled flag
 * stands for the whole group. The writer then calls SumOutputGroup for the result, so it must run
 * after the others.
 */
#include "engine/mixer/FXOutputGroups.h"

#include "Units/audio/SoundProcs.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>

void InstallOutputGroupHooks(TMixerTracks& Mixer, const int32_t& SliceLength,
                             const std::function<int32_t(int32_t Track)>& GroupOf,
                             const std::function<void(int32_t Track, int32_t First, int32_t Pair)>& OnWriter)
{
    // The hooks keep this pointer and read the length on each call, so the caller's variable must
    // outlive them.
    const int32_t* Slice = &SliceLength;
    for (int32_t P = 0; P < MixOrderLength; ++P) {
        const int32_t T = Mixer.MixProcessOrder[P];
        const int32_t Pair = GroupOf(T);
        if (Pair < 0)
            continue;
        int32_t First = -1;
        // Every earlier track of the pair is hooked again here, replacing the writer's hook it got
        // on its own turn. With order 5, 9, 0 on one pair, 5 ends up copying, 9 adding and 0
        // writing.
        for (int32_t Q = 0; Q < P; ++Q) {
            const int32_t E = Mixer.MixProcessOrder[Q];
            if (GroupOf(E) != Pair)
                continue;
            TFXTrack& Earlier = Mixer.Track(E);
            if (First < 0) {
                First = E;
                Earlier.MixProc = [&Mixer, Slice](int32_t N) {
                    TFXTrack& Tr = Mixer.Track(N);
                    // Copies even a silent buffer, because the later tracks add to whatever the
                    // sum buffer holds.
                    std::copy_n(Tr.Buffer(), 2 * size_t(*Slice), Tr.SumBuffer());
                };
            } else {
                Earlier.MixTrackNum = First;
                Earlier.MixProc = [&Mixer, Slice](int32_t N) {
                    TFXTrack& Tr = Mixer.Track(N);
                    if (!Tr.Filled)
                        return;
                    TFXTrack& Sum = Mixer.Track(Tr.MixTrackNum);
                    AddGainLR_32FS(Tr.Buffer(), Sum.SumBuffer(), *Slice, 1.0f, 1.0f);
                    Sum.Filled = true;
                };
            }
        }
        Mixer.Track(T).MixTrackNum = First;
        OnWriter(T, First, Pair);
    }
}

float* SumOutputGroup(TMixerTracks& Mixer, TFXTrack& Writer, int32_t SliceLength, bool& Produced)
{
    Produced = Writer.Filled;
    if (Writer.MixTrackNum < 0)
        return Writer.Buffer();
    TFXTrack& First = Mixer.Track(Writer.MixTrackNum);
    if (Writer.Filled) {
        AddGainLR_32FS(Writer.Buffer(), First.SumBuffer(), SliceLength, 1.0f, 1.0f);
        First.Filled = true;
    }
    Produced = First.Filled;
    return First.SumBuffer();
}
