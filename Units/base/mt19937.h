#pragma once
// The program's pseudo-random generator: 32-bit Mersenne Twister MT19937 (2002 reference
// version, init_genrand seeding).
#include <cstdint>

class Tmt19937 {
public:
    explicit Tmt19937(uint32_t s);

    void init_genrand(uint32_t s);
    uint32_t val32();
    // val32 scaled to 0..ARange-1 (truncated toward zero).
    int32_t Random(int32_t ARange);
    // Re-seeds from the clock, so that the sequence differs from run to run.
    void Randomize();

private:
    static constexpr int N = 624;

    void Twist();

    int16_t mti = N + 1; // N + 1: never seeded
    uint32_t Mt[N];
};

// The shared generator for code that only needs varied values; made on first use with seed
// 19650218 and at once re-seeded from the clock. Not guarded: callers share it on one thread
// or guard it themselves.
Tmt19937& GlobalRandom();

// The shared generator's next value scaled to [0, 1), and to 0..Range-1.
float GlobalRandomReal();
int32_t GlobalRandomInt(int32_t Range);
