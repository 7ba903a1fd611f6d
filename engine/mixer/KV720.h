#pragma once
// The built-in monophonic bass synth of a bass-synth channel: two table oscillators with pulse
// width, ring and frequency modulation, one LFO, a resonant filter with its own envelope
// depth, an amplitude envelope and a table waveshaper. The channel's voices only restart the
// envelope and drive CurLevels; the mix thread renders the synth once per slice.
#include "Units/host/BrivoPlugIntf.h"

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t KV720ParamsSize = 132;
inline constexpr int32_t KV720ParamCount = KV720ParamsSize / 4;

enum TKV720EnvMode : int32_t { KVEnvAttack, KVEnvDecay, KVEnvSustain, KVEnvRelease, KVEnvOff };
enum TKV720LFOTarget : int32_t { ltPitch, ltResonance, ltCutOff, ltPulseWidth };
enum TKV720FilterType : int32_t { ftLowPass, ftLowPass2, ftHighPass, ftBandPass, ftNone };

// The settings saved with the channel, in their saved order.
struct TKV720Params {
    int32_t Osc1Coarse = -12, Osc2Coarse = 0;  // semitones
    int32_t Osc1Fine = -8, Osc2Fine = 0;       // 1/8192 of the frequency
    int32_t PW1 = 0, PW2 = 0;
    int32_t OscSync = 0, Reserved = 0;
    int32_t Osc1Type = 0, Osc2Type = 3;        // 0..3 built-in waves, 4 the user shape
    int32_t FilterType = ftLowPass2;
    int32_t OscMix = 256;                      // 0..256
    int32_t DistType = 0, DistAmt = 0;         // amount 0..128
    int32_t DistThres = 10;                    // 0: no shaper
    int32_t OldFCut = 0, OldFRes = 0;
    int32_t EnvAmt = 156;
    int32_t LFO1Amount = 0, LFO1Freq = 0, LFO1Target = ltCutOff, LFO1Shape = 0;
    int32_t Reserved2[4] = {};
    int32_t FMAmount = 256, RMAmount = 0;      // ring modulation 0..512
    int32_t AAtt = 15, ADec = 25, ARel = 32;
    int32_t ASus = 73;                         // tenths of a second; 100 or more holds
    int32_t ASusLvl = 50;                      // 0..100

    // The fields in their saved order.
    std::array<int32_t*, KV720ParamCount> Fields() { return FieldsOf(*this); }
    std::array<const int32_t*, KV720ParamCount> Fields() const { return FieldsOf(*this); }

private:
    template <typename TSelf>
    static auto FieldsOf(TSelf& P) -> std::array<decltype(&P.Osc1Coarse), KV720ParamCount>
    {
        return {&P.Osc1Coarse, &P.Osc2Coarse, &P.Osc1Fine,     &P.Osc2Fine,     &P.PW1,          &P.PW2,
                &P.OscSync,    &P.Reserved,   &P.Osc1Type,     &P.Osc2Type,     &P.FilterType,   &P.OscMix,
                &P.DistType,   &P.DistAmt,    &P.DistThres,    &P.OldFCut,      &P.OldFRes,      &P.EnvAmt,
                &P.LFO1Amount, &P.LFO1Freq,   &P.LFO1Target,   &P.LFO1Shape,    &P.Reserved2[0], &P.Reserved2[1],
                &P.Reserved2[2], &P.Reserved2[3], &P.FMAmount, &P.RMAmount,     &P.AAtt,         &P.ADec,
                &P.ARel,       &P.ASus,       &P.ASusLvl};
    }
};

// While set (the settings' band-limited option, and the render dialog's), each oscillator
// averages its wave over the span its phase moved.
extern bool KV720HQ;
// While an offline render runs: the shaper interpolates between its table steps.
extern bool KV720Rendering;

class TKV720 : public TKV720Params {
public:
    TKV720();

    void Default();
    // Silences the synth: oscillators, LFO and filter from zero, the envelope off, no voice levels.
    void Reset();
    // A note: restarts at attack from release or off; a legato note keeps the running envelope.
    void StartEnvelope();
    // Length mono samples at the rate of the shared tables.
    void Render_32FM(float* Buffer, int32_t Length);
    // The LFO's phase step per sample.
    uint32_t LFOStep() const;

    // The 132-byte block saved with the channel, little-endian, field by field.
    void WriteParams(uint8_t* Block) const;
    // Takes the first min(Size, 132) bytes over the current settings, as a shorter block of an
    // older file holds only the leading fields.
    void ReadParams(const uint8_t* Data, size_t Size);

    int32_t Reserved3 = 0, Reserved4 = 0;
    const float* UserShape = nullptr;  // 16384 values of the user wave; nil plays wave 0
    uint32_t VCOPhase1 = 0, VCOPhase2 = 0;
    uint32_t VCOLast1 = 0, VCOLast2 = 0;  // the phases the band-limited mode last saw
    float Amp = 0;                        // envelope level 0..0.5
    int32_t EMode = KVEnvOff;
    uint32_t LFO1Phase = 0;
    int32_t SSCount = 0;  // samples spent in sustain
    double xd1 = 0, xd2 = 0, yd1 = 0, yd2 = 0;  // first filter stage
    double wd1 = 0, wd2 = 0, zd1 = 0, zd2 = 0;  // second stage of the double low-pass
    TLevelParams CurLevels = {0, 0, 0, 0, 0};   // from the playing voice; pitch in cents from the root
    float LastFCut = -1;                         // cut-off reached, -1 before the first block
    int32_t Timer = 0;                           // samples since the envelope started

private:
    struct TEnvelopeRates {
        float AttackInc, DecayFactor, ReleaseFactor, SustainFloor;
        bool SustainHolds;
        int64_t SustainTime;
    };
    TEnvelopeRates EnvelopeRates() const;
    void StepEnvelope(const TEnvelopeRates& Rates);
};
