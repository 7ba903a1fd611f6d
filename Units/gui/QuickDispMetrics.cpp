/*
 * Keeps the display scaling of the GUI in five global contexts and turns requested densities into
 * scale factors, hairline widths and whole-pixel lengths. InitDispMetrics makes the contexts and
 * has to run before ApplyPPISettings can reach them. ApplyPPISettings fills in automatic values,
 * clips three of them to the desktop height and hands one to each context but the unscaled one.
 * SetPPI snaps that value and derives the fields that the ScalePixels methods read.
 * FreeDispMetrics ends the life of the contexts and of pointers into them.
 */
#include "Units/gui/QuickDispMetrics.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "Units/base/Rounding.h"
#include "Units/base/VistaUtil.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/MainContextPPI.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/SharedGUISettings.h"
#include "Units/gui/TouchTools.h"
#include "platform/win/Monitors.h"

TDispMetrics* UnscaledDispMetrics = nullptr;
TDispMetrics* MainDispMetrics = nullptr;
TDispMetrics* PopupsDispMetrics = nullptr;
TDispMetrics* ToolbarsDispMetrics = nullptr;
TDispMetrics* RoundedDispMetrics = nullptr;

int32_t PPIFlags = 1;
int32_t MoveThreshold = 2;
int32_t MonitorRawPPI = 0;
std::function<void()> CreateGlyphCursorsHook;

namespace {

// The steps must stay ascending, because GetPPIStepIndex stops at the first one above its
// argument.
constexpr std::array<int32_t, 10> PPISteps{0, 96, 120, 144, 168, 192, 240, 288, 336, 384};

// The single just below 0.5: subtracted before rounding, it rounds down all but values within
// 3e-8 below the next integer. The difference is taken in double: in single precision a length
// of exactly 15 would become 14.5 and round to 14.
constexpr double JustBelowHalf = 0.49999997f;

int32_t RoundDown(double V) { return int32_t(Round(V - JustBelowHalf)); }

const std::u16string ClippedScalingText = u"GUI scaling|GUI scaling factor has been clipped for safety on this desktop.";

int32_t ScreenPPI() { return int32_t(LogicalPixelsPerInch()); }

// (X + Y) / 2 of the first monitor's raw PPI, within 96..400; 0 when the system cannot say.
int32_t QueryMonitorRawPPI()
{
    const std::vector<HMONITOR> Monitors = EnumDisplayMonitors();
    UINT X = 0, Y = 0;
    if (!GetDpiForMonitor || Monitors.empty() || GetDpiForMonitor(Monitors[0], MDT_RAW_DPI, X, Y) != S_OK)
        return 0;
    const int64_t Sum = int64_t(X) + int64_t(Y);
    return int32_t(std::min<int64_t>(Sum > 193 ? Sum / 2 : 96, 400));
}

} // namespace

// Snaps the scale to quarters below 2 and to halves from 2 up, then takes PPI back from it: 110 is
// 1.146, becomes 1.25 and so 120 PPI. TrueValue is kept unsnapped.
void TDispMetrics::SetPPI(int32_t Value, int32_t TrueValue)
{
    Value = std::clamp(Value, 96, 384);
    float S = float(Value) / 96.0f;
    S = S < 2 ? float(Round(S * 4.0f)) * 0.25f : float(Round(S * 2.0f)) * 0.5f;
    PPIScaling = S;
    PPI = int32_t(Round(S * 96.0f));
    DivPPIScaling = 1.0f / S;
    TruePPI = TrueValue;
    TruePPIScaling = float(TrueValue) / 96.0f;
    if (PPI == 96)
        SetPixelSize(1);
    else if (PPIFlags & 1)
        SetPixelSize(PPIScaling);
    else
        SetPixelSize(std::max(PPIScaling * 0.5f, 1.0f));
    ScaleOnePixel = RoundDown(S);
    // This global follows the latest call; ApplyPPISettings passes one TruePPI to its contexts, so
    // their order does not matter. At 144 it becomes 3.
    MoveThreshold = ScalePixels_True(2);
}

void TDispMetrics::SetPixelSize(float Value)
{
    PixelSizeRI = RoundDown(Value);
    // The lower bound keeps half a thin hairline visible: 1.75 gives 0.96, which rounds down to 0.
    HalfPixelSizeRI = std::max(RoundDown(Value * 0.55), 1);
    PixelSizeR = float(PixelSizeRI);
    HalfPixelSizeR = float(HalfPixelSizeRI);
    PixelSize = Value;
    HalfPixelSize = std::max(Value * 0.5f, 1.0f);
}

// A fraction is dropped: 3 at a scaling of 1.25 is 3.75 and gives 3 pixels.
int32_t TDispMetrics::ScalePixels(float V) const { return RoundDown(double(V) * PPIScaling); }

int32_t TDispMetrics::ScalePixels_True(float V) const { return RoundDown(double(V) * TruePPIScaling); }

int32_t GetPPIStepIndex(int32_t PPI)
{
    int32_t Index = 0;
    for (int32_t I = 1; I < int32_t(PPISteps.size()) && PPISteps[I] <= PPI; ++I)
        Index = I;
    return Index;
}

int32_t PPIOfStepIndex(int32_t Index)
{
    return PPISteps[size_t(std::clamp<int32_t>(Index, 0, int32_t(PPISteps.size()) - 1))];
}

int32_t GetNearestPPIStepIndex(int32_t PPI)
{
    // Starting at 1 keeps the automatic entry out of the search; 108 lies midway between 96 and
    // 120 and stays at index 1.
    int32_t Best = 1;
    for (int32_t I = 2; I < int32_t(PPISteps.size()); ++I)
        if (std::abs(int64_t(PPISteps[I]) - PPI) < std::abs(int64_t(PPISteps[Best]) - PPI))
            Best = I;
    return Best;
}

void ApplyPPISettings(int32_t Main, int32_t Popups, int32_t Toolbars, int32_t Rounded, int32_t TruePPI)
{
    // Main is settled first because the other groups fall back to it.
    if (Main < 96)
        Main = std::max(ScreenPPI(), 96);
    if (Popups < 96)
        Popups = Main;
    if (Toolbars < 96)
        Toolbars = Main;

    // The density at which the virtual screen is 512 design pixels tall: 1080 rows give 202, which
    // SetPPI then snaps to 192.
    const int32_t Limit = GetSystemMetrics(SM_CYVIRTUALSCREEN) * 96 / 512;
    if (Main > Limit || Popups > Limit || Toolbars > Limit) {
        Main = std::min(Main, Limit);
        Popups = std::min(Popups, Limit);
        Toolbars = std::min(Toolbars, Limit);
        HintMessageBox(ClippedScalingText, MB_ICONEXCLAMATION);
    }

    if (Rounded < 96)
        Rounded = Main;
    // Whole multiples of 96, halves going up: 143 gives 96 and 144 gives 192.
    Rounded = (Rounded + 48) / 96 * 96;
    if (TruePPI < 96)
        TruePPI = MonitorRawPPI > 0 ? MonitorRawPPI : Main;

    // One pointer stands for all four, as they are made and freed together.
    if (MainDispMetrics) {
        MainDispMetrics->SetPPI(Main, TruePPI);
        PopupsDispMetrics->SetPPI(Popups, TruePPI);
        ToolbarsDispMetrics->SetPPI(Toolbars, TruePPI);
        RoundedDispMetrics->SetPPI(Rounded, TruePPI);
    }

    SetInputDeviceType(InputDeviceType, 1);
    // Later scratch bitmaps are made at the new sizes.
    EmptyTempDIBPool();
}

void InitDispMetrics()
{
    if (UnscaledDispMetrics)
        return;
    UnscaledDispMetrics = new TDispMetrics;
    MainDispMetrics = new TDispMetrics;
    PopupsDispMetrics = new TDispMetrics;
    ToolbarsDispMetrics = new TDispMetrics;
    RoundedDispMetrics = new TDispMetrics;
    // The source points into MainDispMetrics, so FreeDispMetrics withdraws it before deleting that
    // context.
    SetMainContextTruePPISource(&MainDispMetrics->TruePPI);

    MonitorRawPPI = QueryMonitorRawPPI();
    // A process that is not DPI aware skips this scaling; where the function is unavailable, the
    // process counts as aware.
    if (!IsProcessDPIAware || IsProcessDPIAware()) {
        const int32_t Screen = ScreenPPI();
        ApplyPPISettings(Screen, Screen, Screen, Screen, Screen);
    }

    ReadSharedGUISettings();
    if (CreateGlyphCursorsHook)
        CreateGlyphCursorsHook();
}

void FreeDispMetrics()
{
    SetMainContextTruePPISource(nullptr);
    // Going through the addresses nulls the globals themselves, so InitDispMetrics can make the
    // contexts afresh.
    for (TDispMetrics** Context : {&UnscaledDispMetrics, &MainDispMetrics, &PopupsDispMetrics,
                                   &ToolbarsDispMetrics, &RoundedDispMetrics}) {
        delete *Context;
        *Context = nullptr;
    }
    MoveThreshold = 2;
}
