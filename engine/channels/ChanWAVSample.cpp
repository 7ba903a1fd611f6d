/*
 * Estimates how many beats a freshly uploaded sample lasts by measuring it against the song's bar
 * length. An upload triggers the guess, and a tempo that was not guessed is left as it is.
 */
#include "engine/channels/ChanWAVSample.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/base/Rounding.h"
#include "engine/channels/SongState.h"

#include <algorithm>

namespace {
constexpr int32_t MaxGuessedBeats = 256;
constexpr int32_t ShortSampleBeats = 2;
constexpr float ShortSampleBars = 0.75f;
}

TChanWAVSample::TChanWAVSample(const TAudioRenderer& Renderer, const TSongState& Song)
    : FRenderer(Renderer), FSong(Song)
{
    DefaultEnvelopes(Envelopes);
}

TChanWAVSample::~TChanWAVSample()
{
    // Flags cleared, so that the tempo-sync list lets go of them.
    for (TEnvelope& Env : Envelopes.Env) {
        Env.Flags = 0;
        RegisterTempoSyncedEnvelope(Env);
    }
}

void TChanWAVSample::Upload()
{
    TWAVSample::Upload();
    GuessTempo();
}

void TChanWAVSample::GuessTempo()
{
    // An earlier guess is dropped so that new audio is measured afresh.
    if (IsTempoGuessed)
        Tempo = 0;
    if (Tempo > 0)
        return;
    // Converts the length to frames at the mixing rate, the unit in which the song's bar is
    // measured.
    const int64_t S = Round(double(Length) * FRenderer.SmpRate() / FSmpRate);
    if (S <= 0)
        return;
    const float Bars = float(S) / (float(FSong.SamplesPerTick) * float(FSong.TicksPerBar));
    // Half a bar gives 2 beats, 2.2 bars round to 2 and give 8, and 64 bars or more stop at 256.
    const int32_t Beats = Bars < ShortSampleBars
                              ? ShortSampleBeats
                              : int32_t(std::min<int64_t>(Round(Bars) * 4, MaxGuessedBeats));
    SetNumBeats(Beats);
    IsTempoGuessed = true;
}
