/*
 * Supplies integer and float helpers, block memory operations, a scratch buffer, a repeatable hash
 * and atomic counters. The functions are mostly independent of each other. The memory routines
 * share one piece limit, because the vector library takes an int length while callers pass 64-bit
 * counts.
 */
#include "Units/base/AllTools_Arith.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/dsp_ipp/ipps.h"

bool ValueBetween(int64_t V, int64_t A, int64_t B)
{
    return A <= B ? (A <= V && V <= B) : (B <= V && V <= A);
}

int64_t Clamp64(int64_t V, int64_t Lo, int64_t Hi)
{
    // The upper bound is applied last, so Hi wins if the bounds are crossed.
    if (V < Lo)
        V = Lo;
    if (V > Hi)
        V = Hi;
    return V;
}

float ClampSingle(float V, float Lo, float Hi)
{
    // A NaN fails both comparisons and is returned unchanged.
    if (Lo > V)
        return Lo;
    if (V > Hi)
        return Hi;
    return V;
}

float Min3Single(float A, float B, float C) { return MinSingle(MinSingle(A, B), C); }

float Max3Single(float A, float B, float C)
{
    float M = A > B ? A : B;
    return C > M ? C : M;
}

int64_t MatchParity(int64_t A, int64_t B)
{
    // With A = 4, an odd B gives 5 and an even B gives 4; A = 3 with an even B gives 4.
    return (B & 1) ? (A | 1) : ((A + 1) & ~int64_t(1));
}

int64_t MulDiv64(int64_t A, int64_t B, int64_t C)
{
    return int64_t(__int128(A) * B / C);
}

int64_t MulDivRound64(int64_t A, int64_t B, int64_t C)
{
    // Adding half the divisor first rounds to nearest: 7 * 1 / 2 becomes (7 + 1) / 2 = 4.
    return int64_t((__int128(A) * B + C / 2) / C);
}

uint32_t Div64To32(uint32_t Lo, uint32_t Hi, uint32_t D)
{
    return uint32_t(((uint64_t(Hi) << 32) | Lo) / D);
}

uint32_t DivMod32(uint32_t A, uint32_t B, uint32_t& Rem)
{
    Rem = A % B;
    return A / B;
}

namespace {
// The most one vector-library call takes.
constexpr int64_t MaxPiece = 0x40000000;
} // namespace

void MoveMem(const void* Source, void* Dest, int64_t Count)
{
    auto* Src = static_cast<const Ipp8u*>(Source);
    auto* Dst = static_cast<Ipp8u*>(Dest);
    if (Count <= MaxPiece) {
        ippsMove_8u(Src, Dst, int(Count));
        return;
    }
    // Pieces in the order that never overwrites source bytes not yet moved.
    if (Dst < Src) {
        // When the data moves down, working upward overwrites only source bytes that were already
        // moved or belong to the current piece.
        for (int64_t Done = 0; Done < Count; Done += MaxPiece)
            ippsMove_8u(Src + Done, Dst + Done, int(Min64(MaxPiece, Count - Done)));
    } else {
        // When it moves up, the end goes first. A count of 0x50000000 moves the top 0x40000000
        // bytes, then the remaining 0x10000000 at the start.
        for (int64_t End = Count; End > 0; End -= MaxPiece) {
            const int64_t Piece = Min64(MaxPiece, End);
            ippsMove_8u(Src + End - Piece, Dst + End - Piece, int(Piece));
        }
    }
}

void ZeroMem(void* Dest, int64_t Count)
{
    auto* Dst = static_cast<Ipp8u*>(Dest);
    for (int64_t Done = 0; Done < Count; Done += MaxPiece)
        ippsZero_8u(Dst + Done, int(Min64(MaxPiece, Count - Done)));
}

void SwapMem(void* A, void* B, int64_t Count)
{
    // This also keeps a zero size from malloc, whose permitted null result would look like a
    // failure.
    if (Count <= 0)
        return;
    void* Temp = std::malloc(size_t(Count));
    if (!Temp)
        throw std::bad_alloc();
    auto Copy = [](const void* From, void* To, int64_t Num) {
        // Plain copying is enough because Temp is separate memory, but A and B themselves must not
        // overlap.
        for (int64_t Done = 0; Done < Num; Done += MaxPiece)
            ippsCopy_8u(static_cast<const Ipp8u*>(From) + Done, static_cast<Ipp8u*>(To) + Done,
                        int(Min64(MaxPiece, Num - Done)));
    };
    Copy(A, Temp, Count);
    Copy(B, A, Count);
    Copy(Temp, B, Count);
    std::free(Temp);
}

void* TGrowBuffer::GetBuffer(int32_t Len)
{
    if (BufferLength >= Len)
        return Buffer;
    // The old block is released first, so pointers from earlier calls become invalid, and a failed
    // allocation leaves an empty buffer with length 0.
    FreeBuffer();
    // The spare bytes save reallocations: asking for 1000 reserves 1512, which serves later
    // requests up to that size.
    const int32_t NewLength = Len + 512;
    Buffer = std::malloc(size_t(NewLength));
    if (!Buffer)
        throw std::bad_alloc();
    BufferLength = NewLength;
    return Buffer;
}

void TGrowBuffer::FreeBuffer()
{
    // Safe to repeat, since the pointer is reset. The struct has no destructor, so its owner must
    // call this.
    std::free(Buffer);
    Buffer = nullptr;
    BufferLength = 0;
}

namespace {
// Built at compile time, so that code run before main can already use it.
constexpr auto ByteClampTable = [] {
    std::array<uint8_t, 769> Entries{};
    for (int I = -256; I <= 512; ++I)
        Entries[size_t(I + 256)] = uint8_t(I < 0 ? 0 : I > 255 ? 255 : I);
    return Entries;
}();

// The pseudo-DES hash of Numerical Recipes, four rounds with its published constants.
void PseudoDES(uint32_t& LWord, uint32_t& IRWord)
{
    static const uint32_t C1[4] = {0xBAA96887u, 0x1E17D32Cu, 0x03BCDC3Cu, 0x0F33D1B2u};
    static const uint32_t C2[4] = {0x4B0F3B58u, 0xE874F0C3u, 0x6955C5A6u, 0x55A7CA46u};
    for (int I = 0; I < 4; ++I) {
        const uint32_t Swap = IRWord;
        uint32_t IA = Swap ^ C1[I];
        // Splitting into 16-bit halves keeps each product within 32 bits; the sums wrap as
        // unsigned arithmetic.
        const uint32_t Low = IA & 0xFFFF, High = IA >> 16;
        const uint32_t IB = Low * Low + ~(High * High);
        IA = (IB >> 16) | ((IB & 0xFFFF) << 16);
        IRWord = LWord ^ ((IA ^ C2[I]) + Low * High);
        LWord = Swap;
    }
}
} // namespace

// Pointing at the entry for 0 makes negative indexes valid: -1 reads table entry 255, which is 0,
// and 300 reads entry 556, which is 255.
const uint8_t* const ByteClamp = ByteClampTable.data() + 256;

void SinCosSingle(float Theta, float& Sin, float& Cos)
{
    Sin = std::sin(Theta);
    Cos = std::cos(Theta);
}

float HashRandom(double X)
{
    uint64_t Bits;
    std::memcpy(&Bits, &X, sizeof Bits);
    uint32_t LWord = uint32_t(Bits), IRWord = uint32_t(Bits >> 32);
    PseudoDES(LWord, IRWord);
    // The low 23 bits become the mantissa of a float in 1 up to but excluding 2. Mantissa 0x400000
    // means 1.5, so the result is 0.5.
    const uint32_t OneToTwo = 0x3F800000u | (IRWord & 0x007FFFFFu);
    float R;
    std::memcpy(&R, &OneToTwo, sizeof R);
    return R - 1.0f;
}

bool IsBlackKey(int32_t Note)
{
    // The offset is a multiple of 12 that keeps the remainder non-negative: note -11 gives 1189 %
    // 12 = 1, a black key.
    switch ((Note + 1200) % 12) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}

int32_t InterlockedIncrementInt(int32_t& X) { return __atomic_add_fetch(&X, 1, __ATOMIC_SEQ_CST); }
int32_t InterlockedDecrementInt(int32_t& X) { return __atomic_sub_fetch(&X, 1, __ATOMIC_SEQ_CST); }
int32_t InterlockedExchangeInt(int32_t& X, int32_t V) { return __atomic_exchange_n(&X, V, __ATOMIC_SEQ_CST); }
int32_t InterlockedExchangeAddInt(int32_t& X, int32_t N) { return __atomic_fetch_add(&X, N, __ATOMIC_SEQ_CST); }
