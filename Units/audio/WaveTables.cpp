#include "Units/audio/WaveTables.h"

#include <cmath>
#include <numbers>

#include "Units/base/SysTools.h"
#include "Units/base/mt19937.h"

TWaveT WaveTables[wtCount];

const PWaveT LFOShapeTables[10] = {
    WaveTables[wtSine], WaveTables[wtTriangle], WaveTables[wtSquare], WaveTables[wtSine],
    WaveTables[wtSquare], WaveTables[wtTriangle], WaveTables[wtSaw], WaveTables[wtCustom],
    WaveTables[wtSine], WaveTables[wtSquare]};

void InitWaveTables()
{
    constexpr int32_t N = WaveTableLength;
    for (int32_t I = 0; I < N; ++I) {
        WaveTables[wtSine][I] = static_cast<float>(std::sin(2 * std::numbers::pi * I / N));
        WaveTables[wtSquare][I] = I < N / 2 ? 1.0f : -1.0f;
        WaveTables[wtSaw][I] = static_cast<float>(2.0 * I / N - 1);
    }
    // The triangle is in phase with the sine: -1 at 3/4 of the cycle, +1 at 1/4.
    for (int32_t J = 0; J < N; ++J) {
        const double V = J < N / 2 ? 4.0 * J / N - 1 : 1 - (4.0 * J - 2 * N) / N;
        WaveTables[wtTriangle][(J + 3 * N / 4) % N] = static_cast<float>(V);
    }
    // A curve rising from -1 towards 1, then a pulse: 1 and -1.
    float X = 32768;
    for (int32_t I = 0; I < N; ++I) {
        if (I < 7600)
            WaveTables[wtCustom][I] = static_cast<int16_t>(static_cast<int32_t>(32768 - 2.0 * X)) / 32768.0f;
        else
            WaveTables[wtCustom][I] = I <= 13652 ? 1.0f : -1.0f;
        X = static_cast<float>(X * 0.997);
    }
    // A fixed seed, so the noise is the same on every start.
    Tmt19937 Random(19650218);
    for (int32_t I = 0; I < N; ++I)
        WaveTables[wtNoise][I] = static_cast<float>(Random.val32() * 4.656612874161595e-10 - 1);
    ResetFPU();
}

namespace {
const bool WaveTablesBuilt = (InitWaveTables(), true);
}
