/*
 * Answers with an injected feature set while there is one, else with the processor's own, which is
 * read on the first call and kept.
 */
#include "Units/base/CPUFeatures.h"

#include <cpuid.h>

namespace {

TCPUFeatures ReadProcessor()
{
    TCPUFeatures F;
    unsigned A = 0, B = 0, C = 0, D = 0;
    // If the processor does not support this CPUID leaf, the call returns 0 and every feature
    // stays false.
    if (__get_cpuid(1, &A, &B, &C, &D)) {
        F.CMov = D & bit_CMOV;
        F.MMX = D & bit_MMX;
        F.SSE = D & bit_SSE;
        F.SSE2 = D & bit_SSE2;
    }
    return F;
}

std::optional<TCPUFeatures>& Injected()
{
    static std::optional<TCPUFeatures> Features;
    return Features;
}

} // namespace

const TCPUFeatures& CPUFeatures()
{
    static const TCPUFeatures Processor = ReadProcessor();
    // A reference to the injected set must not be kept across SetCPUFeatures.
    return Injected() ? *Injected() : Processor;
}

void SetCPUFeatures(std::optional<TCPUFeatures> Features) { Injected() = Features; }
