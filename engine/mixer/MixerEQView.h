#pragma once
// The arithmetic of the mixer's EQ band view: the logarithmic frequency of each pixel column,
// the x of a frequency, the bands' combined response in dB, the band nearest to a point and
// the band labels' text.
#include "Units/audio/FilterEx.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t EQViewRangeDB = 18;
inline constexpr int32_t EQBandViewStartWidth = 64;

// N + 1 frequencies from 10 Hz to 20 kHz: (151^(i/N) - 1) x 19990 / 150 + 10.
std::vector<float> BuildBandFreqTable(int32_t N);
// The column (fractional) of Freq on that scale.
double BandViewX(double Freq, int32_t N);

// |H|^2 of one biquad at Freq.
double BiquadPowerResponse(const TFilterExParams& F, double Freq, double SampleRate);

// The bands the view draws: Active false is flat.
struct TEQViewBand {
    bool Active = false;
    TFilterExParams Filter;
};
using TEQViewBands = std::array<TEQViewBand, 3>;

// dB of the product of the active bands' power responses at each column's frequency (column i
// at entry i of the table, the last column's at the table's end); Only >= 0 takes that band alone.
void EQResponseCurve(const TEQViewBands& Bands, const std::vector<float>& Table, double SampleRate, int32_t Only,
                     std::vector<float>& DB);
// y of a level in the view of Height: (1 - dB / 18) x Height / 2.
inline float EQViewY(float DB, int32_t Height) { return (1 - DB / EQViewRangeDB) * float(Height) * 0.5f; }

// The band whose handle is nearest to X, the first on ties.
int32_t NearestEQBand(double X, const std::array<double, 3>& HandleX);

// "440Hz" below 1000, else "2.5k"; then the gain in dB with one decimal: "440Hz 3.5".
std::u16string EQBandLabel(double Freq, double GainDB);
// "^d^^Tweak band 2^440Hz".
std::u16string EQBandHint(int32_t Band, double Freq);
