/*
 * Turns a track's stored integer settings into the numbers the audio code runs on: four stereo
 * gains and the EQ filters' parameters. UpdateFXTrackLevels writes goal gains only, leaving the
 * ramp towards them to the mixing code. UpdateFXEQBand sets both a band's filter and how long it
 * still has to run.
 */
#include "engine/mixer/FXTrackLevels.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/VolPan.h"

#include <algorithm>
#include <cmath>

float FXVolumeGain(int32_t Value)
{
    // Value 0 gives exactly 0, 6400 about 0.23 and 16000 about 1.90. Unity returns early so that
    // rounding in exp cannot leave it slightly off 1.
    const float V = float(Value) / float(FXUnityLevel);
    if (V == 1.0f)
        return 1.0f;
    return (std::exp(V * Ln11) - 1.0f) / 10.0f;
}

void UpdateFXTrackLevels(TFXTrack& Track)
{
    TVolTable& G = Track.GoalVolT;
    if (Track.Vol == FXUnityLevel && Track.Pan == 0 && Track.StereoSep == 0) {
        G.LVol = G.RVol = Track.FlipY ? -1.0f : 1.0f;
        G.LRVol = G.RLVol = 0;
    } else if (Track.Vol == 0) {
        // A silent track needs its own case because the general one divides by Gain.
        G.LVol = G.RVol = G.LRVol = G.RLVol = 0;
    } else {
        float Gain = FXVolumeGain(Track.Vol);
        if (Track.FlipY)
            Gain = -Gain;
        // Scaled by 1 / sin(pi/4) so that a centred track keeps unity under both laws.
        PanVolToLR(G.LVol, G.RVol, float(Track.Pan) / 6400.0f, Gain * InvSinPi4);
        float CrossL = 0, CrossR = 0;
        // Gain already carries the FlipY sign, as do LVol and RVol, so the sign cancels in these
        // quotients.
        if (Track.Pan > 0)
            CrossR = 1 - G.LVol / Gain;
        else if (Track.Pan < 0)
            CrossL = 1 - G.RVol / Gain;
        if (Track.StereoSep != 0) {
            const float S = float(Track.StereoSep) / 64.0f;
            // No lower limit: negative separation feeds the opposite side negatively (wider).
            const float E = S > 0 ? (std::pow(5.0f, S) - 1) / 4 : S;
            CrossL = std::min(CrossL + E, 1.0f);
            CrossR = std::min(CrossR + E, 1.0f);
        }
        // Halving limits the cross share to one half. StereoSep 64 gives E = 1 and equal direct
        // and cross gains, which is mono; -64 gives -0.5 and 1.5 times the side's gain. The two
        // parts add up to the panned gain in both cases.
        CrossL /= 2;
        G.LRVol = G.LVol * CrossL;
        G.LVol *= 1 - CrossL;
        CrossR /= 2;
        G.RLVol = G.RVol * CrossR;
        G.RVol *= 1 - CrossR;
    }
    if (Track.ReverseStereo) {
        // All four gains are read first, as each is both a source and a target of the exchange.
        const float L = G.LVol, R = G.RVol, LR = G.LRVol, RL = G.RLVol;
        G.LVol = RL;
        G.RVol = LR;
        G.LRVol = R;
        G.RLVol = L;
    }
}

double FXEQFrequency(int32_t Freq)
{
    // The midpoint 32768 lands near 1457 Hz, as equal steps multiply the frequency roughly
    // equally.
    return (std::exp(double(Freq) / 65536 * std::log(101.0)) - 1) * 159.9 + 10;
}

void UpdateFXEQBand(TFXTrack& Track, int32_t Band, const TAudioRenderer& Renderer, int32_t TailSamples)
{
    TFXEQBand& B = Track.EQBandParams[Band];
    // A level of 0 restarts the tail on every call, even if the band was flat before. A boosted or
    // cut band gets -1 and runs without end.
    B.TailLeft = B.Level != 0 ? -1 : TailSamples;
    B.Filter.Freq = float(FXEQFrequency(B.Freq));
    B.Filter.Q = float(B.BW) / 65536;
    B.Filter.Gain = float(B.Level) * 0.01f;
    FilterEx_Update(B.Filter, Renderer);
}
