/*
 * Gathers facts about the running process and formats them as one block of log text.
 * CurrentStartLogFacts does the probing and StartLogEntry only formats what it is given, so the
 * text can be made from hand-filled facts as well. The input type, display metrics, screen and
 * temporary folder come from globals, which must be set up first for the entry to show their real
 * values.
 */
#include "engine/mainwindow/StartLogEntry.h"

#include <cstdio>
#include <ctime>

#include "Units/base/CPUFeatures.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "engine/app/EngineStart.h"
#include "platform/vcl/Screen.h"
#include "platform/win/CodePage.h"

namespace {

const char* YesNo(bool B) { return B ? "yes" : "no"; }

} // namespace

TStartLogFacts CurrentStartLogFacts()
{
    TStartLogFacts F;
    // A time such as "23:59:59" takes 8 characters and the terminator, well inside 16.
    char Time[16];
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    std::strftime(Time, sizeof Time, "%H:%M:%S", &Local);
    F.Time = Time;
    F.PointerBits = int32_t(sizeof(void*) * 8);
    // SSE and SSE2 as the start-up's check found them; the later sets from the processor itself.
    F.SSE = CPUFeatures().SSE;
    F.SSE2 = CPUFeatures().SSE2;
    // Fills the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    F.SSE3 = __builtin_cpu_supports("sse3");
    F.SSSE3 = __builtin_cpu_supports("ssse3");
    F.AVX = __builtin_cpu_supports("avx");
    F.InputDeviceType = InputDeviceType;
    F.MaxContacts = NumTouchPoints;
    // Without display metrics or a screen the entry falls back to scaling 1 and 96 PPI.
    F.Scaling = MainDispMetrics ? MainDispMetrics->PPIScaling : 1;
    F.ScreenPPI = Screen ? Screen->PixelsPerInch() : 96;
    F.TempFolder = Utf16ToUtf8(RunTempFolder);
    return F;
}

std::string StartLogEntry(const TStartLogFacts& F)
{
    char Scaling[32];
    // The format drops trailing zeros, so 1.0 prints as 1 and 1.25 as 1.25.
    std::snprintf(Scaling, sizeof Scaling, "%.15g", F.Scaling);
    std::string S = "Starting at " + F.Time + "\r" + std::to_string(F.PointerBits) + "Bit addressing mode\r";
    S += std::string("3DNow! support: ") + YesNo(F.Has3DNow) + "\r";
    S += std::string("SSE    support: ") + YesNo(F.SSE) + "\r";
    S += std::string("SSE2   support: ") + YesNo(F.SSE2) + "\r";
    S += std::string("SSE3   support: ") + YesNo(F.SSE3) + "\r";
    S += std::string("SSSE3  support: ") + YesNo(F.SSSE3) + "\r";
    S += std::string("AVX    support: ") + YesNo(F.AVX) + "\r";
    S += F.InputDeviceType == 2 ? "Touchscreen available, " + std::to_string(F.MaxContacts) + "  maximum contacts"
                                : std::string("Touchscreen not available");
    S += "\rMain GUI scaling factor: " + std::string(Scaling) + " (Windows set to " + std::to_string(F.ScreenPPI) + "PPI)";
    S += "\rTemporary folder for this session:\r" + F.TempFolder + "\r---";
    return S;
}
