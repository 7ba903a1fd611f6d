#pragma once
// Optional system services, bound at unit start. A nullptr entry is a service this system
// lacks: callers skip it and the wrappers below fall back. Here the multimedia class scheduler
// is bound (real-time scheduling), and so are layered window updates with a dirty rectangle,
// DPI and physical coordinates (one space here) and whether composition is on (a compositor
// runs); blur behind windows, composition timing and power schemes have no counterpart and
// stay unbound.
#include <cstdint>
#include <shared_mutex>

#include "platform/win/Avrt.h"
#include "platform/win/Layered.h"
#include "platform/win/WinTypes.h"

struct TDwmBlurBehind {
    DWORD Flags = 0;
    BOOL Enable = 0;
    HRGN RgnBlur = nullptr;
    BOOL TransitionOnMaximized = 0;
};
constexpr DWORD DWM_BB_ENABLE = 0x1;
constexpr DWORD DWM_BB_BLURREGION = 0x2;
constexpr DWORD DWM_BB_TRANSITIONONMAXIMIZED = 0x4;

struct TDwmTimingInfo {
    uint32_t Size = 292;
    uint32_t RefreshNumerator = 0;
    uint32_t RefreshDenominator = 0;
    uint64_t RefreshPeriod = 0; // performance-counter ticks from one vertical blank to the next
    uint64_t VBlank = 0;        // performance-counter time of the last vertical blank
};

extern HRESULT (*DwmEnableBlurBehindWindow)(HWND Wnd, const TDwmBlurBehind& BlurBehind);
extern HRESULT (*DwmEnableMMCSS)(BOOL Enable);
extern HRESULT (*DwmGetCompositionTimingInfo)(HWND Wnd, TDwmTimingInfo& Info);
extern HRESULT (*DwmIsCompositionEnabled)(BOOL& Enabled);
extern BOOL (*IsProcessDPIAware)();
extern BOOL (*LogicalToPhysicalPoint)(HWND Wnd, TPoint& Point);
extern BOOL (*PhysicalToLogicalPoint)(HWND Wnd, TPoint& Point);
extern BOOL (*GetPhysicalCursorPos)(TPoint& Point);
extern BOOL (*SetPhysicalCursorPos)(int32_t X, int32_t Y);
extern BOOL (*UpdateLayeredWindowIndirect)(HWND Wnd, const TUpdateLayeredWindowInfo* Info);
extern HANDLE (*AvSetMmThreadCharacteristicsA)(const char* TaskName, DWORD* TaskIndex);
extern BOOL (*AvSetMmThreadPriority)(HANDLE AvrtHandle, int32_t Priority);
extern BOOL (*AvRevertMmThreadCharacteristics)(HANDLE AvrtHandle);
// 0 on success; PowerGetActiveScheme fills Scheme with the active plan.
extern DWORD (*PowerGetActiveScheme)(TGUID& Scheme);
extern DWORD (*PowerSetActiveScheme)(const TGUID& Scheme);
extern HRESULT (*GetDpiForMonitor)(HANDLE Monitor, int32_t DpiType, UINT& DpiX, UINT& DpiY);

// The system's high-performance power plan.
constexpr TGUID HighPerformancePowerScheme{0x8C5E7FDA, 0xE8BF, 0x4A96, {0x9A, 0x85, 0xA6, 0xE2, 0x3A, 0x8C, 0x63, 0x5C}};

// Region 0 and 1 both mean no region.
bool EnableBlurBehind(HWND Wnd, bool Enable);
bool EnableBlurBehindEx(HWND Wnd, bool Enable, bool TransitionOnMaximized, HRGN Region);
bool IsCompositionEnabled();
bool IsDwmAvailable();
HRESULT SafeDwmEnableMMCSS(bool Enable);
HRESULT SafeDwmGetCompositionTimingInfo(HWND Wnd, TDwmTimingInfo& Info);
void SafeLogicalToPhysicalPoint(HWND Wnd, TPoint& Point);
bool SafeGetPhysicalCursorPos(TPoint& Point);

// On: saves the active plan (only the first time) and activates the high-performance plan.
// Off: activates the saved plan again.
void SetHighPerformancePowerPlan(bool On);

// The duration in milliseconds of N + 1 display refresh periods: positive when it comes from
// the compositor's timing, negated when it is an estimate.
int32_t GetFramesDuration(int32_t N);

// A reader/writer lock; the system always has slim locks here.
struct TRWLockRecord {
    std::shared_mutex Lock;
};
void InitRWLock(TRWLockRecord& Lock);
void DoneRWLock(TRWLockRecord& Lock);
void LockBeginRead(TRWLockRecord& Lock);
void LockEndRead(TRWLockRecord& Lock);
void LockBeginWrite(TRWLockRecord& Lock);
void LockEndWrite(TRWLockRecord& Lock);
