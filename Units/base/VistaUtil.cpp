/*
 * Binds optional system services to function pointers and wraps them so that callers need not test
 * for nullptr. An entry is either empty, a small lambda over the window core, or a direct
 * reference to a platform function. The wrappers answer for an empty entry with false, E_NOTIMPL,
 * no action or another call. The power plan switch, the frame duration estimate and the
 * reader/writer lock build on the same types, and the first two work through the pointers.
 */
#include "Units/base/VistaUtil.h"

#include "Units/base/Rounding.h"
#include "platform/win/Avrt.h"
#include "platform/win/Messages.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowBackend.h"

// While this is empty, EnableBlurBehindEx returns false before it fills in a request.
HRESULT (*DwmEnableBlurBehindWindow)(HWND, const TDwmBlurBehind&) = nullptr;
HRESULT (*DwmEnableMMCSS)(BOOL) = nullptr;
// While this is empty, GetFramesDuration gives only its negated estimates.
HRESULT (*DwmGetCompositionTimingInfo)(HWND, TDwmTimingInfo&) = nullptr;
// Composition is on while a compositor blends the desktop's windows.
HRESULT (*DwmIsCompositionEnabled)(BOOL&) = [](BOOL& Enabled) {
    Enabled = WindowBackend().Composited();
    return S_OK;
};
// Physical and logical coordinates are the same here: the window core works in one space.
BOOL (*IsProcessDPIAware)() = [] { return BOOL(1); };
// Success with the point left unchanged is the whole conversion.
BOOL (*LogicalToPhysicalPoint)(HWND, TPoint&) = [](HWND, TPoint&) { return BOOL(1); };
BOOL (*PhysicalToLogicalPoint)(HWND, TPoint&) = [](HWND, TPoint&) { return BOOL(1); };
BOOL (*GetPhysicalCursorPos)(TPoint&) = [](TPoint& P) { return BOOL(GetCursorPos(P)); };
BOOL (*SetPhysicalCursorPos)(int32_t, int32_t) = [](int32_t X, int32_t Y) { return BOOL(SetCursorPos(X, Y)); };
BOOL (*UpdateLayeredWindowIndirect)(HWND, const TUpdateLayeredWindowInfo*) = layered::UpdateLayeredWindowIndirect;
HANDLE (*AvSetMmThreadCharacteristicsA)(const char*, DWORD*) = avrt::AvSetMmThreadCharacteristicsA;
BOOL (*AvSetMmThreadPriority)(HANDLE, int32_t) = avrt::AvSetMmThreadPriority;
BOOL (*AvRevertMmThreadCharacteristics)(HANDLE) = avrt::AvRevertMmThreadCharacteristics;
DWORD (*PowerGetActiveScheme)(TGUID&) = nullptr;
DWORD (*PowerSetActiveScheme)(const TGUID&) = nullptr;
HRESULT (*GetDpiForMonitor)(HANDLE, int32_t, UINT&, UINT&) = [](HANDLE Monitor, int32_t Kind, UINT& X, UINT& Y) {
    return GetDpiForMonitorOf(static_cast<HMONITOR>(Monitor), Kind, X, Y);
};

namespace {

TGUID SavedPowerScheme;
// SavedPowerScheme holds a plan only while this is true.
bool PowerSchemeSaved = false;

// Floor as rounding to nearest after subtracting just under one half; it differs from
// std::floor only for values a hair below an integer.
int32_t FloorOf(double X)
{
    return int32_t(Round(X - 0.49999999999999994));
}

} // namespace

bool EnableBlurBehind(HWND Wnd, bool Enable)
{
    return EnableBlurBehindEx(Wnd, Enable, false, reinterpret_cast<HRGN>(1));
}

bool EnableBlurBehindEx(HWND Wnd, bool Enable, bool TransitionOnMaximized, HRGN Region)
{
    if (!DwmEnableBlurBehindWindow || !IsCompositionEnabled())
        return false;
    TDwmBlurBehind BlurBehind;
    BlurBehind.Flags = DWM_BB_ENABLE | DWM_BB_TRANSITIONONMAXIMIZED;
    BlurBehind.Enable = Enable;
    BlurBehind.TransitionOnMaximized = TransitionOnMaximized;
    // Only a real region handle sets the region flag; 0 and the placeholder 1 leave RgnBlur null.
    if (Region != nullptr && Region != reinterpret_cast<HRGN>(1)) {
        BlurBehind.Flags |= DWM_BB_BLURREGION;
        BlurBehind.RgnBlur = Region;
    }
    return DwmEnableBlurBehindWindow(Wnd, BlurBehind) >= 0;
}

bool IsCompositionEnabled()
{
    BOOL Enabled = 0;
    return DwmIsCompositionEnabled && DwmIsCompositionEnabled(Enabled) >= 0 && Enabled;
}

// Tells whether composition can be queried, not whether it is on; IsCompositionEnabled answers
// that.
bool IsDwmAvailable()
{
    return DwmIsCompositionEnabled != nullptr;
}

HRESULT SafeDwmEnableMMCSS(bool Enable)
{
    return DwmEnableMMCSS ? DwmEnableMMCSS(Enable) : E_NOTIMPL;
}

HRESULT SafeDwmGetCompositionTimingInfo(HWND Wnd, TDwmTimingInfo& Info)
{
    return DwmGetCompositionTimingInfo ? DwmGetCompositionTimingInfo(Wnd, Info) : E_NOTIMPL;
}

void SafeLogicalToPhysicalPoint(HWND Wnd, TPoint& Point)
{
    if (LogicalToPhysicalPoint)
        LogicalToPhysicalPoint(Wnd, Point);
}

bool SafeGetPhysicalCursorPos(TPoint& Point)
{
    return GetPhysicalCursorPos ? GetPhysicalCursorPos(Point) != 0 : GetCursorPos(Point);
}

void SetHighPerformancePowerPlan(bool On)
{
    if (!PowerSetActiveScheme)
        return;
    if (On) {
        // A repeated On must not save again, or the high-performance plan itself would replace the
        // user's plan as the one to restore.
        if (!PowerSchemeSaved) {
            TGUID Active;
            // Without a plan to go back to, nothing is switched.
            if (!PowerGetActiveScheme || PowerGetActiveScheme(Active) != 0)
                return;
            SavedPowerScheme = Active;
            PowerSchemeSaved = true;
        }
        PowerSetActiveScheme(HighPerformancePowerScheme);
    } else if (PowerSchemeSaved) {
        PowerSetActiveScheme(SavedPowerScheme);
        // Cleared so that a second Off does nothing and the next On saves the plan active by then.
        PowerSchemeSaved = false;
    }
}

int32_t GetFramesDuration(int32_t N)
{
    int32_t Frames = N + 1;
    TDwmTimingInfo Info;
    if (IsCompositionEnabled() && SafeDwmGetCompositionTimingInfo(nullptr, Info) >= 0 &&
        Info.RefreshNumerator != 0) {
        // The rate is numerator over denominator. At 144/1 one frame gives 6 ms, which is doubled
        // to 12 to reach 8 ms per frame. At 30/1 it gives 33 ms, above the limit of 20 per frame,
        // so the estimate below is used.
        int32_t Ms = FloorOf(double(Frames) * 1000.0 * Info.RefreshDenominator / Info.RefreshNumerator);
        if (Ms > 0) {
            while (Ms < 8 * Frames)
                Ms *= 2;
            if (Ms <= 20 * Frames)
                return Ms;
        }
    }
    uint32_t Frequency = 0;
    if (WindowBackend().DisplayFrequency(Frequency) && Frequency >= 50) {
        // High rates are halved until below 120: 144 Hz counts as 72, and one frame gives -13.
        while (Frequency >= 120)
            Frequency /= 2;
        return -FloorOf(1000.0 / Frequency * Frames);
    }
    // Taken as 60 Hz when the display's rate is unknown or below 50: one frame gives -16, two give
    // -33.
    return -FloorOf(Frames * 16.666666666666668);
}

// The shared_mutex sets itself up and cleans up with its record, so these two have nothing to do.
void InitRWLock(TRWLockRecord&) {}
void DoneRWLock(TRWLockRecord&) {}
// Each begin needs its matching end on the same thread. The lock is not recursive, and a reader
// cannot upgrade: asking for the write lock while holding the read lock can block forever.
void LockBeginRead(TRWLockRecord& Lock) { Lock.Lock.lock_shared(); }
void LockEndRead(TRWLockRecord& Lock) { Lock.Lock.unlock_shared(); }
void LockBeginWrite(TRWLockRecord& Lock) { Lock.Lock.lock(); }
void LockEndWrite(TRWLockRecord& Lock) { Lock.Lock.unlock(); }
