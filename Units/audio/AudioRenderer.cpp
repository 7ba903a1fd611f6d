/*
 * Keeps the constants that depend on a sample rate, once per render context and once for the
 * global mixing rate. The two sets are independent: changing one leaves the other as it was, and a
 * context without a source starts at 44100 whatever the mixing rate is. The conversions below use
 * the global rate.
 */
#include "Units/audio/AudioRenderer.h"

#include "Units/audio/Smoothing.h"
#include "Units/audio/WAVTypes.h"

#include <cmath>

TAudioRenderer::TAudioRenderer(const TAudioRenderer* SourceRenderer)
{
    SetSmpRate(SourceRenderer ? SourceRenderer->SmpRate() : 44100);
}

TAudioRenderer::~TAudioRenderer()
{
    for (TGrowBuffer& Block : MemStack)
        Block.FreeBuffer();
}

void TAudioRenderer::SetSmpRate(int32_t Value)
{
    FSmpRate = Value;
    DivSmpRate = 1.0 / Value;
    SmpRateScale = 44100.0 / Value;
    OmegaMul = 2 * M_PI / Value;
    FilterMaxFreq = float(Value * 0.4999);
    Ramp_Res_Norm = float(SmpRateScale * 0.001);
    Ramp_Res_Min = Ramp_Res_Norm * 10;
    Ramp_Res_FromInt = Ramp_Res_Norm * 32768;
    // MSToSamples reads FSmpRate, so the new rate has to be stored before this.
    SlewSpeed_Norm = float(SmoothCoef(MSToSamples(15)));
}

int32_t MixSmpRate = 44100;
float MixRateScale = 1.0f;
float MixRampRes = 0.001f;
float MixRampResMin = 0.01f;
float MixRampResFromInt = 32.768f;

void SetMixSmpRate(int32_t Rate)
{
    MixSmpRate = Rate;
    MixRateScale = float(44100.0 / Rate);
    MixRampRes = float(MixRateScale * 0.001);
    MixRampResMin = MixRampRes * 10;
    MixRampResFromInt = MixRampRes * 32768;
}

double MixSamplesToMS(double X) { return X * 1000 / MixSmpRate; }
double MixMSToSamples(double X) { return X * MixSmpRate * 0.001; }

int64_t MixSamplesToMSInt(int64_t N) { return int64_t(uint64_t(N) * 1000 / uint64_t(MixSmpRate)); }
// Multiplies before dividing to keep the fraction. A negative N would wrap to a huge value; the
// signed version below turns -10 ms at 44100 Hz into -441.
int64_t MixMSToSamplesInt(int64_t N) { return int64_t(uint64_t(N) * uint64_t(MixSmpRate) / 1000); }
int64_t MixMSToSamplesSigned(int64_t N) { return N * MixSmpRate / 1000; }

// Note 69 is 12 semitones up and gives 880 Hz.
double NoteToFreq(double Note) { return 440 * std::exp((Note - 57) * SemitoneLn); }

TIPMethod DefaultIPMethod = IP_Sinc12;
int32_t DefaultIPNumPoints = 12;

void SetDefaultIPMethod(TIPMethod Method)
{
    // Points per side from IP_Linear to IP_PFSinc256.
    static const int32_t Points[] = {1, 3, 8, 12, 16, 32, 64, 128, 256, 256};
    if (Method < IP_Linear || Method > IP_PFSinc256)
        return;
    DefaultIPMethod = Method;
    // The range check above keeps this index inside the table.
    DefaultIPNumPoints = Points[Method - 1];
}

int32_t PanLawIndex = 0;
