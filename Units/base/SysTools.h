#pragma once
// The program's floating-point state, restored on demand by every thread that computes (at
// thread start and after calls into outside libraries), and a high-resolution clock.
#include <cstdint>

// x87 control word: all six exceptions masked, 64-bit precision, round to nearest.
constexpr uint16_t ProgramFPUControlWord = 0x033F;
// The same with rounding toward minus infinity.
constexpr uint16_t RoundDownFPUControlWord = 0x073F;
// SSE control value: all six exceptions masked, flush-to-zero.
constexpr uint32_t ProgramMXCSRBase = 0x9F80;
constexpr uint32_t MXCSRDenormalsAreZero = 0x40;

// Stores CW as the program's x87 control word and loads it.
void SetFPUControlWord(uint16_t CW);
// Clears pending x87 exceptions, then loads the program's x87 control word.
void ResetFPU();
// Loads the program's x87 control word without clearing exceptions.
void SetFPURoundNearest();
// Loads RoundDownFPUControlWord.
void SetFPURoundDown();
// Loads the program's SSE control value (ProgramMXCSRBase, plus denormals-are-zero where the
// processor has it).
void ResetMXCSR();
uint32_t ProgramMXCSR();

// The current state of the calling thread, for checks (bit 6 of the x87 word is reserved and
// reads back as set).
uint16_t GetFPUControlWord();
uint16_t GetFPUStatusWord();
uint32_t GetMXCSR();

int64_t TruncToInt64(double X);
int64_t FloorToInt(float X);
int64_t CeilToInt(float X);

// Seconds of a monotonic counter; 0 when the counter cannot be read.
double GetPerfCounterSeconds();
