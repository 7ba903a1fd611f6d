/*
 * Fills a state of 624 words from a seed, renews it as a block whenever it is used up, and
 * scrambles one word per draw. The global functions draw from one shared generator, so each call
 * moves the sequence on for the others.
 */
#include "Units/base/mt19937.h"

#include <chrono>

#include "Units/base/Rounding.h"

namespace {
constexpr int M = 397;
constexpr uint32_t MatrixA = 0x9908B0DFu;
constexpr uint32_t UpperMask = 0x80000000u;
constexpr uint32_t LowerMask = 0x7FFFFFFFu;
} // namespace

Tmt19937::Tmt19937(uint32_t s) { init_genrand(s); }

void Tmt19937::init_genrand(uint32_t s)
{
    Mt[0] = s;
    for (int I = 1; I < N; ++I)
        Mt[I] = 1812433253u * (Mt[I - 1] ^ (Mt[I - 1] >> 30)) + uint32_t(I);
    // Marks the state as used up, so the next val32 call renews it before drawing.
    mti = N;
}

void Tmt19937::Twist()
{
    auto Mix = [](uint32_t Upper, uint32_t Lower, uint32_t Far) {
        const uint32_t Y = (Upper & UpperMask) | (Lower & LowerMask);
        return Far ^ (Y >> 1) ^ ((Y & 1u) ? MatrixA : 0u);
    };
    int K = 0;
    for (; K < N - M; ++K)
        Mt[K] = Mix(Mt[K], Mt[K + 1], Mt[K + M]);
    // From K = 227 on, K + M would pass the end; the index wraps to words already renewed in this
    // pass, so the order of the loops matters.
    for (; K < N - 1; ++K)
        Mt[K] = Mix(Mt[K], Mt[K + 1], Mt[K + M - N]);
    Mt[N - 1] = Mix(Mt[N - 1], Mt[0], Mt[M - 1]);
    mti = 0;
}

uint32_t Tmt19937::val32()
{
    if (mti >= N) {
        if (mti == N + 1)
            init_genrand(5489);
        Twist();
    }
    uint32_t Y = Mt[mti++];
    Y ^= Y >> 11;
    Y ^= (Y << 7) & 0x9D2C5680u;
    Y ^= (Y << 15) & 0xEFC60000u;
    Y ^= Y >> 18;
    return Y;
}

int32_t Tmt19937::Random(int32_t ARange)
{
    // The factor stays below 1, so ARange itself is not reached: 0x80000000 with ARange 10 gives
    // 5.
    return int32_t(Trunc(double(val32()) * (1.0 / 4294967296.0) * double(ARange)));
}

void Tmt19937::Randomize()
{
    const auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    init_genrand(uint32_t(Ticks));
}

Tmt19937& GlobalRandom()
{
    static Tmt19937 Generator = [] {
        Tmt19937 G(19650218);
        G.Randomize();
        return G;
    }();
    return Generator;
}

float GlobalRandomReal() { return float(double(GlobalRandom().val32()) * (1.0 / 4294967296.0)); }

int32_t GlobalRandomInt(int32_t Range) { return GlobalRandom().Random(Range); }
