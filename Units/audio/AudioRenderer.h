#pragma once
// The rate-dependent context of all audio code: the render context with the constants derived
// from its rate, the global mixing rate with its time conversions, and the engine-wide
// mathematical constants.
#include "Units/base/AllTools_Arith.h"

#include <cstdint>
#include <vector>

class TAudioRenderer {
public:
    // Takes the source's rate, or 44100 without a source. A derived context that extends
    // SetSmpRate calls it again from its own constructor.
    explicit TAudioRenderer(const TAudioRenderer* SourceRenderer = nullptr);
    virtual ~TAudioRenderer();
    TAudioRenderer(const TAudioRenderer&) = delete;
    TAudioRenderer& operator=(const TAudioRenderer&) = delete;

    int32_t SmpRate() const { return FSmpRate; }
    // Stores the rate and recomputes every derived field.
    virtual void SetSmpRate(int32_t Value);
    double MSToSamples(double Time) const { return Time * 0.001 * FSmpRate; }

protected:
    int32_t FSmpRate = 0;

public:
    std::vector<TGrowBuffer> MemStack;  // scratch blocks owned by the context
    int32_t MemStackIndex = 0;
    double DivSmpRate = 0;      // 1 / rate
    double SmpRateScale = 0;    // 44100 / rate
    double OmegaMul = 0;        // 2 pi / rate
    float FilterMaxFreq = 0;    // rate x 0.4999
    float Ramp_Res_Norm = 0;    // per-sample step of a ramp crossing 1.0 in 1000 samples at 44100 Hz
    float Ramp_Res_Min = 0;     // Ramp_Res_Norm x 10
    float Ramp_Res_FromInt = 0; // Ramp_Res_Norm x 32768
    float SlewSpeed_Norm = 0;   // smoothing coefficient of 15 ms
};

// The program's mixing rate and the ramp steps derived from it.
extern int32_t MixSmpRate;        // 44100 at start
extern float MixRateScale;        // 44100 / MixSmpRate
extern float MixRampRes;          // MixRateScale x 0.001
extern float MixRampResMin;       // MixRampRes x 10
extern float MixRampResFromInt;   // MixRampRes x 32768

void SetMixSmpRate(int32_t Rate);
double MixSamplesToMS(double X);
int64_t MixSamplesToMSInt(int64_t N);   // unsigned 64-bit arithmetic
double MixMSToSamples(double X);
int64_t MixMSToSamplesInt(int64_t N);   // unsigned 64-bit arithmetic
int64_t MixMSToSamplesSigned(int64_t N);

// Note 57 is 440 Hz, 12 notes per octave.
double NoteToFreq(double Note);

inline constexpr double Ln2 = 0.69314718055994530942;
inline constexpr double InvLn2 = 1 / Ln2;
inline constexpr double HalfLn2 = Ln2 / 2;
inline constexpr float Ln601 = 6.39859493453520f;
inline constexpr float Ln11 = 2.39789527279837054f;
inline constexpr float InvLn11 = float(1 / 2.39789527279837054);
inline constexpr float Ln3 = 1.09861228866810969f;
inline constexpr float InvLn3 = float(1 / 1.09861228866810969);
inline constexpr float Ln7 = 1.94591014905531331f;
inline constexpr float DBToLnMul = float(2.30258509299404568 * 0.05);  // decibels to a natural-log exponent
inline constexpr double SemitoneLn = Ln2 / 12;
inline constexpr double CentLn = Ln2 / 1200;
inline constexpr double SemitonesPerLn = 12 / Ln2;
inline constexpr double Log2Of440 = 8.78135971352465960;
inline constexpr float SinPi4 = 0.70710678118654752f;
inline constexpr float InvSinPi4 = float(1 / 0.70710678118654752);

// Declared in full with the sample object; the renderer needs only the name.
enum TIPMethod : uint8_t;

// The default interpolation method (IP_Sinc12 at start) and its points per side.
extern TIPMethod DefaultIPMethod;
extern int32_t DefaultIPNumPoints;
// Methods without a point count (IP_None, unknown values) change nothing.
void SetDefaultIPMethod(TIPMethod Method);

// 0 circular (constant power, the start value), 1 triangular.
extern int32_t PanLawIndex;
