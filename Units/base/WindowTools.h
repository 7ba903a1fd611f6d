#pragma once
// The GUI thread's tool box for message queues, keyboard input, drag thresholds, the busy
// cursor, timer resolution and a few texts, with the process-wide values set at start-up.
// Message boxes are in MessageBoxHook.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/Input.h"
#include "platform/win/Messages.h"

// Set by InitWindowTools: the GUI font, its file and the glyph of an empty digit wheel.
extern std::string UIFontName;
extern std::string UIFontFileName;
extern char16_t NullValueGlyph;

// The cover window of SmoothRefreshRect, a topmost layered window of the GUI framework: laid
// over a part of the screen with an opacity, it makes the desktop compose that part anew.
class TSmoothRefreshCover {
public:
    virtual ~TSmoothRefreshCover() = default;
    virtual void Cover(const TRect& R, uint8_t Alpha) = 0;
};

// What the GUI framework gives these helpers; each is optional until it installs them.
struct TWindowToolsHooks {
    std::function<bool(const std::string& FontName)> HasSystemFont;
    std::function<int32_t()> FancyAnimationLevel; // below 3: the plain busy cursor
    std::function<void()> StartWaitAnim;
    std::function<void()> StopWaitAnim;
    std::function<std::unique_ptr<TSmoothRefreshCover>()> MakeSmoothRefreshCover;
};
void SetWindowToolsHooks(TWindowToolsHooks Hooks);
// The hooks as installed, for a unit that installs one of them and keeps the others.
TWindowToolsHooks WindowToolsHooks();

// Counted: the first call sets the values, the last DoneWindowTools restores the system state.
void InitWindowTools();
void DoneWindowTools();

// Message queues of the calling thread.
void ProcessPaintMessages(int32_t N);
// Posted, timer, paint and sent messages are handled; mouse input stays queued and key
// messages are dropped. A WM_QUIT met on the way is posted again.
void ProcessPendingMessages();
bool HasPendingMessages();
bool HasPendingLeftButtonUp(HWND Window);
bool HasPendingRightButtonUp(HWND Window);
void DiscardMessages(UINT First, UINT Last, HWND Window);
void DiscardMouseMessages(HWND Window);
void DiscardMouseMoves(HWND Window);

// WM_KEYDOWN with the key, posted to the focus when there is one.
void PostKeyToFocus(uint16_t Key);
// Puts the cursor where it is again, so the window under it hears a mouse move.
void NudgeCursor();

// Modifiers: 0x01 Shift, 0x02 Alt, 0x04 Ctrl. Phase 0 the release only, 1 press and release,
// 2 and above the press only. The number of events the system took.
UINT SendKeyInput(uint16_t Key, uint32_t Modifiers, int32_t Phase);
bool IsTouchShift(uint32_t Shift); // bit 7

void SetDragOrigin(int32_t X, int32_t Y);
TPoint GetDragOrigin();
// Threshold >= 0 for both axes, -1 for 8 pixels, other negatives the system's drag size.
bool IsDragBeyondThreshold(int32_t X, int32_t Y, int32_t Threshold);

// Nested: the cursor changes at the first begin and comes back at the last end.
void BeginBusyCursor();
void EndBusyCursor();
// The busy cursor while the scope lasts.
struct TBusyCursorScope {
    TBusyCursorScope() { BeginBusyCursor(); }
    ~TBusyCursorScope() { EndBusyCursor(); }
    TBusyCursorScope(const TBusyCursorScope&) = delete;
    TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;
};

// Milliseconds, clamped to what the system supports; a negative value ends the one in force.
void SetTimerResolution(int32_t Ms);
void YieldThread();
int32_t CountProcessThreads(); // -1 when they cannot be counted
// There is no task-bar window to change on this desktop: nothing happens.
void ToggleTaskbarAutoHide(int32_t Mode);
int32_t ClampCoordinate(int32_t Value); // -32000..32000

// The primary display's work area, the whole screen when the system gives none.
TRect GetWorkArea();
int32_t GetWorkAreaHeight();
// This desktop has no minimise and restore animation: it reads as off and stays off.
bool GetMinimizeAnimation();
void SetMinimizeAnimation(bool On);
// ShowWindow without the minimise animation.
bool ShowWindowNoAnimation(HWND Wnd, int32_t Command);
// Lays the cover window over the part of R within the work area (as it was at the first call),
// each call with the next opacity of 255, 254, 253, 252, so that the desktop redraws it.
// Nothing happens until the GUI framework installs the cover.
void SmoothRefreshRect(const TRect& R);
void FreeSmoothHackControl();

constexpr uint32_t LOCALE_SDATE = 0x001D;
constexpr uint32_t LOCALE_SSHORTDATE = 0x001F;
// The user's locale text in the Windows picture form ("dd.MM.yyyy"); empty for other items.
std::u16string GetLocaleString(uint32_t Item);
// "Today", or day and month as two digits each in the locale's order ("dd/mm" or "mm/dd").
// Date is a date-time in days since 1899-12-30, local time.
std::u16string DateToDayMonthText(double Date);
std::u16string LowerFirstLetter(const std::u16string& Word);
// A file-dialog filter of the picture kinds the program reads.
std::u16string GetGraphicFileFilter();
