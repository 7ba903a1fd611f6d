/*
 * Checks the control and status words of the x87 and SSE units, the conversions from float to
 * integer and the performance counter. The floating-point settings outlive a test, so the x87
 * tests end with the program's control word loaded again.
 */
#include "Units/base/SysTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <xmmintrin.h>

namespace {

constexpr uint16_t X87ZeroDivide = 0x04;
constexpr uint16_t X87ReservedBit = 0x40; // always reads back as set

// Makes a word comparable with what the unit reports: 0x0F3F reads back as 0x0F7F.
uint16_t LoadedWord(uint16_t CW) { return CW | X87ReservedBit; }

void RaiseMaskedX87ZeroDivide()
{
    // Volatile keeps the division for run time. Being masked, it only sets a status flag and does
    // not trap.
    volatile long double Zero = 0;
    volatile long double Result = 1.0L / Zero;
    (void)Result;
}

} // namespace

TEST(SysTools, ResetFPUClearsPendingExceptionsAndRestoresTheProgramWord)
{
    SetFPURoundDown();
    RaiseMaskedX87ZeroDivide();
    ASSERT_NE(GetFPUStatusWord() & X87ZeroDivide, 0);
    ResetFPU();
    // The low six bits are the exception flags.
    EXPECT_EQ(GetFPUStatusWord() & 0x3F, 0);
    EXPECT_EQ(GetFPUControlWord(), LoadedWord(ProgramFPUControlWord));

    // The word last given to SetFPUControlWord becomes the program's word.
    SetFPUControlWord(0x0F3F);
    SetFPURoundDown();
    ResetFPU();
    EXPECT_EQ(GetFPUControlWord(), LoadedWord(0x0F3F));
    // Otherwise ResetFPU would go on restoring 0x0F3F in later tests.
    SetFPUControlWord(ProgramFPUControlWord);
    EXPECT_EQ(GetFPUControlWord(), LoadedWord(ProgramFPUControlWord));
}

TEST(SysTools, RoundingModesOfTheX87Unit)
{
    volatile long double Half = -0.5L, TwoAndHalf = 2.5L;
    SetFPURoundDown();
    EXPECT_EQ(GetFPUControlWord(), LoadedWord(RoundDownFPUControlWord));
    // -0.5 tells the modes apart, -1 downwards and 0 to nearest; 2.5 gives 2 in both.
    EXPECT_EQ(std::lrint(Half), -1);
    EXPECT_EQ(std::lrint(TwoAndHalf), 2);
    SetFPURoundNearest();
    EXPECT_EQ(GetFPUControlWord(), LoadedWord(ProgramFPUControlWord));
    EXPECT_EQ(std::lrint(Half), 0);
    EXPECT_EQ(std::lrint(TwoAndHalf), 2);
}

TEST(SysTools, ResetMXCSRMasksExceptionsAndFlushesDenormals)
{
    // The processor's default, in which denormals are kept.
    _mm_setcsr(0x1F80);
    ResetMXCSR();
    // The low six bits are sticky exception flags, not settings.
    EXPECT_EQ(GetMXCSR() & ~0x3Fu, ProgramMXCSR());
    EXPECT_EQ(ProgramMXCSR() & ~MXCSRDenormalsAreZero, ProgramMXCSRBase);
    volatile float Small = std::numeric_limits<float>::min();
    // A quarter of the smallest normal float is a denormal, so it must come out as 0.
    volatile float Denormal = Small * 0.25f;
    EXPECT_EQ(Denormal, 0.0f);
}

TEST(SysTools, TruncFloorCeil)
{
    struct Case { float X; int64_t Floor, Ceil, Trunc; };
    // -2.5 separates all but ceiling and truncation: floor gives -3, the others -2.
    for (Case C : {Case{2.5f, 2, 3, 2}, Case{-2.5f, -3, -2, -2}, Case{-0.0f, 0, 0, 0}, Case{7.0f, 7, 7, 7}}) {
        EXPECT_EQ(FloorToInt(C.X), C.Floor) << C.X;
        EXPECT_EQ(CeilToInt(C.X), C.Ceil) << C.X;
        EXPECT_EQ(TruncToInt64(C.X), C.Trunc) << C.X;
    }
    EXPECT_EQ(TruncToInt64(-6e12), -6000000000000);
}

TEST(SysTools, PerfCounterAdvances)
{
    double A = GetPerfCounterSeconds();
    double B = GetPerfCounterSeconds();
    EXPECT_GT(A, 0);
    EXPECT_GE(B, A);
}
