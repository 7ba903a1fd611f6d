#include "Units/base/SysTools.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <xmmintrin.h>

#include "platform/win/ByteOrder.h"

namespace {

std::atomic<uint16_t> FPUControlWord{ProgramFPUControlWord};
uint32_t ProgramMXCSRValue = ProgramMXCSRBase;
double PerfCounterFrequency = 0;

void LoadFPUControlWord(uint16_t CW)
{
    asm volatile("fldcw %0" : : "m"(CW));
}

// The processor supports denormals-are-zero when bit 6 of the MXCSR mask that FXSAVE stores is
// set; a zero mask means the default mask 0xFFBF, which lacks it.
bool HasDenormalsAreZero()
{
    alignas(16) unsigned char Area[512] = {};
    asm volatile("fxsave %0" : "=m"(Area));
    uint32_t Mask = GetLE32(Area + 28);
    if (Mask == 0)
        Mask = 0xFFBF;
    return (Mask & MXCSRDenormalsAreZero) != 0;
}

double ReadCounterFrequency()
{
    timespec Res{};
    if (clock_getres(CLOCK_MONOTONIC, &Res) != 0)
        return 0;
    double Seconds = double(Res.tv_sec) + double(Res.tv_nsec) * 1e-9;
    return Seconds > 0 ? 1.0 / Seconds : 0;
}

// Unit start: runs before any audio or GUI thread exists.
[[maybe_unused]] const bool UnitStarted = [] {
    if (HasDenormalsAreZero())
        ProgramMXCSRValue |= MXCSRDenormalsAreZero;
    ResetMXCSR();
    PerfCounterFrequency = ReadCounterFrequency();
    // The allocator already hands out 16-byte aligned blocks to every thread.
    return true;
}();

} // namespace

void SetFPUControlWord(uint16_t CW)
{
    FPUControlWord.store(CW, std::memory_order_relaxed);
    LoadFPUControlWord(CW);
}

// Hot paths reset per call; clearing and loading stall, and are seldom needed.
void ResetFPU()
{
    uint16_t Status;
    asm volatile("fnstsw %0" : "=a"(Status));
    if (Status & 0xFF) // exception, stack-fault or summary flags
        asm volatile("fnclex");
    const uint16_t Wanted = FPUControlWord.load(std::memory_order_relaxed);
    if ((GetFPUControlWord() | 0x40) != (Wanted | 0x40))
        LoadFPUControlWord(Wanted);
}

void SetFPURoundNearest()
{
    LoadFPUControlWord(FPUControlWord.load(std::memory_order_relaxed));
}

void SetFPURoundDown()
{
    LoadFPUControlWord(RoundDownFPUControlWord);
}

void ResetMXCSR()
{
    _mm_setcsr(ProgramMXCSRValue);
}

uint32_t ProgramMXCSR()
{
    return ProgramMXCSRValue;
}

uint16_t GetFPUControlWord()
{
    uint16_t CW;
    asm volatile("fnstcw %0" : "=m"(CW));
    return CW;
}

uint16_t GetFPUStatusWord()
{
    uint16_t SW;
    asm volatile("fnstsw %0" : "=m"(SW));
    return SW;
}

uint32_t GetMXCSR()
{
    return _mm_getcsr();
}

int64_t TruncToInt64(double X)
{
    return static_cast<int64_t>(X);
}

int64_t FloorToInt(float X)
{
    return static_cast<int32_t>(std::floor(X));
}

int64_t CeilToInt(float X)
{
    return static_cast<int32_t>(std::ceil(X));
}

double GetPerfCounterSeconds()
{
    if (PerfCounterFrequency == 0)
        return 0;
    timespec Now{};
    if (clock_gettime(CLOCK_MONOTONIC, &Now) != 0)
        return 0;
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}
