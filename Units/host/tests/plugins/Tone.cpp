// Generator rendered whole through Gen_Render: a sine of parameter 1 Hz (default 440) at
// amplitude parameter 0 (65536 = 1.0, default 0.5), added into both channels.
#include <cmath>

#include "TestPlug.h"

// Sine generator whose phase carries over from one Gen_Render call to the next, so blocks join
// without a jump even when the frequency changes between them.
class TTonePlug : public TTestPlug {
public:
    TTonePlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PlugFlag_GenRender, 2) {}
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        switch (Index) {
        case 0: return UpdateParam(FAmplitude, Value, RECFlags);
        case 1: return UpdateParam(FFrequency, Value, RECFlags);
        default: return 0;
        }
    }
    void Gen_Render(PWAV32FS DestBuffer, int32_t& Length) override
    {
        // Phase advance per frame in radians: 440 Hz at 44100 gives about 0.0627.
        const double Step = 2 * M_PI * FFrequency / SampleRate;
        const double Amplitude = FAmplitude / 65536.0;
        for (int32_t I = 0; I < Length; ++I) {
            const float V = float(Amplitude * std::sin(FPhase));
            // Adds to what the buffer holds, and Length stays as requested.
            DestBuffer[I * 2] += V;
            DestBuffer[I * 2 + 1] += V;
            // Wrapping keeps the phase small, so precision doesn't fade over long runs.
            FPhase = std::fmod(FPhase + Step, 2 * M_PI);
        }
    }
private:
    int32_t FAmplitude = 32768;
    int32_t FFrequency = 440;
    double FPhase = 0;
};

VN_EXPORT_TEST_PLUG(TTonePlug)
