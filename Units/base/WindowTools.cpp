/*
 * Helpers around windows: message pumping, key input, drag and busy-cursor state, timer
 * resolution, forced repaints and locale date texts. State shared between calls lives in the
 * unnamed namespace, and the program supplies optional behaviour through WindowHooks, each hook
 * being tested before use. Hooks should be set before the first InitWindowTools, which asks one of
 * them for the font. Init and Done calls are counted, as are the busy-cursor calls, so they must
 * be paired. The date functions build on each other: GetLocaleString turns the locale's format
 * into a picture, and DateToDayMonthText takes order and separator from it.
 */
#include "Units/base/WindowTools.h"

#include "Units/base/AllTools_Geometry.h"
#include "Units/base/VistaUtil.h"
#include "platform/win/Focus.h"
#include "platform/win/Monitors.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <ctime>
#include <dirent.h>
#include <langinfo.h>
#include <locale.h>
#include <sched.h>

// Defaults until InitWindowTools chooses the font, its file name and the glyph together.
std::string UIFontName = "Tahoma";
std::string UIFontFileName = "arial";
char16_t NullValueGlyph = u'\u22EF';

namespace {

TWindowToolsHooks WindowHooks;
int32_t InitCount = 0;
TPoint DragOrigin;
int32_t BusyCount = 0;
// The cursor to put back; it has a meaning only while BusyCount is above 0.
HCURSOR KeptCursor = 0;
// The period now requested, after clamping, or -1 when none is.
int32_t TimerResolution = -1;
std::unique_ptr<TSmoothRefreshCover> SmoothCover;
// The work area as it was when the cover was made; FreeSmoothHackControl lets it be read afresh.
TRect SmoothCoverArea;
uint32_t SmoothCoverStep = 0;

// The program's own busy cursor (number 213 of the screen's cursor list).
constexpr HCURSOR BusyCursor = 213;

// Empties the queue of one message range. A quit message ends the loop at once and is handed back
// through SawQuit and QuitCode, since it has already been removed and the caller must post it
// again.
void DispatchRange(UINT Min, UINT Max, bool& SawQuit, int32_t& QuitCode)
{
    TMsg M;
    while (PeekMessage(M, nullptr, Min, Max, PM_REMOVE)) {
        if (M.message == WM_QUIT) {
            SawQuit = true;
            QuitCode = int32_t(M.wParam);
            return;
        }
        // Key messages are already off the queue here, so they are dropped rather than handled in
        // the middle of other work.
        if (M.message >= WM_KEYDOWN && M.message <= WM_KEYLAST)
            continue;
        DispatchMessage(M);
    }
}

bool HasPending(HWND Window, UINT Message)
{
    TMsg M;
    return PeekMessage(M, Window, Message, Message, PM_NOREMOVE);
}

// A strftime date format turned into the Windows picture form.
std::u16string PictureOf(const std::string& Format)
{
    std::u16string P;
    for (size_t I = 0; I < Format.size(); ++I) {
        // A percent sign that ends the format has no letter after it and is copied as it is.
        if (Format[I] != '%' || I + 1 == Format.size()) {
            P += char16_t(Format[I]);
            continue;
        }
        switch (Format[++I]) {
        case 'd':
        case 'e': P += u"dd"; break;
        case 'm': P += u"MM"; break;
        case 'y': P += u"yy"; break;
        case 'Y': P += u"yyyy"; break;
        case 'D': P += u"MM/dd/yy"; break;
        case 'F': P += u"yyyy-MM-dd"; break;
        // Other format letters add nothing; the text around them is kept.
        default: break;
        }
    }
    return P;
}

} // namespace

void SetWindowToolsHooks(TWindowToolsHooks NewHooks)
{
    WindowHooks = std::move(NewHooks);
}

// Returns a copy, so changes take effect only through SetWindowToolsHooks.
TWindowToolsHooks WindowToolsHooks() { return WindowHooks; }

void InitWindowTools()
{
    if (InitCount++ > 0)
        return;
    // Without the hook the font counts as absent, and Tahoma with a plain "-" glyph is used.
    const bool HasSegoe = WindowHooks.HasSystemFont && WindowHooks.HasSystemFont("Segoe UI");
    UIFontName = HasSegoe ? "Segoe UI" : "Tahoma";
    UIFontFileName = HasSegoe ? "segoeui" : "arial";
    NullValueGlyph = HasSegoe ? u'\u22EF' : u'-';
}

void DoneWindowTools()
{
    // A surplus call is ignored, and only the call matching the first InitWindowTools cleans up.
    if (InitCount == 0 || --InitCount > 0)
        return;
    SetTimerResolution(-1);
    ToggleTaskbarAutoHide(1);
}

// The limit N matters: a window that does not validate its area gets a new paint message each
// time, and an unlimited loop might not end.
void ProcessPaintMessages(int32_t N)
{
    TMsg M;
    for (int32_t I = 0; I < N && PeekMessage(M, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++I)
        DispatchMessage(M);
}

void ProcessPendingMessages()
{
    bool SawQuit = false;
    int32_t QuitCode = 0;
    // Everything below the mouse messages, then everything above them.
    DispatchRange(WM_NULL, WM_MOUSEMOVE - 1, SawQuit, QuitCode);
    if (!SawQuit)
        DispatchRange(WM_MOUSEHWHEEL + 1, 0xFFFFFFFF, SawQuit, QuitCode);
    // Posted again so that the program's main loop still sees the quit. Mouse messages between the
    // two ranges stay queued.
    if (SawQuit)
        PostQuitMessage(QuitCode);
}

bool HasPendingMessages()
{
    TMsg M;
    return PeekMessage(M, nullptr, 0, 0, PM_NOREMOVE);
}

bool HasPendingLeftButtonUp(HWND Window)
{
    return HasPending(Window, WM_LBUTTONUP);
}

bool HasPendingRightButtonUp(HWND Window)
{
    return HasPending(Window, WM_RBUTTONUP);
}

void DiscardMessages(UINT First, UINT Last, HWND Window)
{
    TMsg M;
    // A quit message taken off the queue here is posted again, or the program would miss its end.
    if (PeekMessage(M, Window, First, Last, PM_REMOVE) && M.message == WM_QUIT)
        PostQuitMessage(int32_t(M.wParam));
}

void DiscardMouseMessages(HWND Window)
{
    DiscardMessages(WM_MOUSEMOVE, WM_MOUSEHWHEEL, Window);
}

void DiscardMouseMoves(HWND Window)
{
    DiscardMessages(WM_MOUSEMOVE, WM_MOUSEMOVE, Window);
}

void PostKeyToFocus(uint16_t Key)
{
    if (HWND Focus = GetFocus())
        PostMessage(Focus, WM_KEYDOWN, Key, 0);
}

void NudgeCursor()
{
    TPoint P;
    if (SafeGetPhysicalCursorPos(P))
        SetCursorPos(P.X, P.Y);
}

// Phase 1 sends a full key press, a higher phase only the down events and a lower one only the up
// events, so a caller that splits them must send both. Modifiers 5 with phase 1 gives Shift down,
// Ctrl down, key down, key up, Ctrl up, Shift up.
UINT SendKeyInput(uint16_t Key, uint32_t Modifiers, int32_t Phase)
{
    std::vector<TKeyInput> Events;
    const uint16_t Down[] = {VK_SHIFT, VK_MENU, VK_CONTROL};
    const uint32_t Bits[] = {0x01, 0x02, 0x04};
    if (Phase >= 1) {
        for (int I = 0; I < 3; ++I)
            if (Modifiers & Bits[I])
                Events.push_back({Down[I], 0});
        Events.push_back({Key, 0});
    }
    if (Phase <= 1) {
        Events.push_back({Key, KEYEVENTF_KEYUP});
        for (int I = 2; I >= 0; --I)
            if (Modifiers & Bits[I])
                Events.push_back({Down[I], KEYEVENTF_KEYUP});
    }
    return SendKeyboardInput(Events);
}

bool IsTouchShift(uint32_t Shift)
{
    return (Shift & 0x80) != 0;
}

void SetDragOrigin(int32_t X, int32_t Y)
{
    DragOrigin = {X, Y};
}

TPoint GetDragOrigin()
{
    return DragOrigin;
}

// A threshold of -1 means 8 pixels, and any other negative value means the system's drag size. The
// distance must exceed the threshold: with 8, a move of 8 pixels is not yet a drag, 9 is.
bool IsDragBeyondThreshold(int32_t X, int32_t Y, int32_t Threshold)
{
    int32_t TX = Threshold, TY = Threshold;
    if (Threshold == -1) {
        TX = TY = 8;
    } else if (Threshold < 0) {
        TX = GetSystemMetrics(SM_CXDRAG);
        TY = GetSystemMetrics(SM_CYDRAG);
    }
    // Widened to 64 bits so that the difference of two extreme coordinates cannot overflow.
    return std::abs(int64_t(X) - DragOrigin.X) > TX || std::abs(int64_t(Y) - DragOrigin.Y) > TY;
}

void BeginBusyCursor()
{
    if (BusyCount == 0) {
        // With a hidden cursor the count stays 0, and an EndBusyCursor that follows does nothing.
        if (!IsCursorShowing())
            return;
        const bool Fancy = WindowHooks.FancyAnimationLevel && WindowHooks.FancyAnimationLevel() >= 3;
        KeptCursor = SetCursor(Fancy ? IDC_ARROW : BusyCursor);
        if (Fancy && WindowHooks.StartWaitAnim)
            WindowHooks.StartWaitAnim();
    }
    ++BusyCount;
}

void EndBusyCursor()
{
    if (BusyCount == 0 || --BusyCount > 0)
        return;
    // Called whichever cursor was chosen at the start, so the hook must accept a stop without a
    // start.
    if (WindowHooks.StopWaitAnim)
        WindowHooks.StopWaitAnim();
    SetCursor(KeptCursor);
}

void SetTimerResolution(int32_t Ms)
{
    if (Ms == TimerResolution)
        return;
    // The old period is ended with the very value it was begun with, as the timer calls must match
    // in pairs.
    if (TimerResolution >= 0)
        timeEndPeriod(UINT(TimerResolution));
    TimerResolution = -1;
    if (Ms < 0)
        return;
    TTimeCaps Caps;
    if (!timeGetDevCaps(Caps))
        return;
    // TimerResolution keeps the clamped value: if the minimum is 1, a request for 0 is stored as
    // 1.
    const UINT Period = std::clamp(UINT(Ms), Caps.wPeriodMin, Caps.wPeriodMax);
    if (timeBeginPeriod(Period))
        TimerResolution = int32_t(Period);
}

void YieldThread()
{
    sched_yield();
}

int32_t CountProcessThreads()
{
    DIR* D = opendir("/proc/self/task");
    if (!D)
        return -1;
    int32_t Count = 0;
    // The directory has one entry for each thread; the test skips "." and "..".
    while (const dirent* E = readdir(D))
        if (E->d_name[0] != '.')
            ++Count;
    closedir(D);
    return Count;
}

void ToggleTaskbarAutoHide(int32_t) {}

int32_t ClampCoordinate(int32_t Value)
{
    return std::clamp(Value, -32000, 32000);
}

TRect GetWorkArea()
{
    TRect R;
    // Falls back to the whole primary screen when the work area cannot be read.
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0))
        R = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return R;
}

int32_t GetWorkAreaHeight()
{
    const TRect R = GetWorkArea();
    return R.Bottom - R.Top;
}

// Always reports the animation as off and the setter ignores its value, so ShowWindowNoAnimation
// has nothing to switch around its call.
bool GetMinimizeAnimation()
{
    return false;
}

void SetMinimizeAnimation(bool) {}

bool ShowWindowNoAnimation(HWND Wnd, int32_t Command)
{
    return ShowWindow(Wnd, Command);
}

void SmoothRefreshRect(const TRect& R)
{
    if (!SmoothCover) {
        if (!WindowHooks.MakeSmoothRefreshCover)
            return;
        // Made on first use; if the hook returns nothing, the next call tries again.
        SmoothCover = WindowHooks.MakeSmoothRefreshCover();
        if (!SmoothCover)
            return;
        SmoothCoverArea = GetWorkArea();
    }
    TRect Clipped = R;
    IntersectRectInPlace(Clipped, SmoothCoverArea);
    if (RectIsEmpty(Clipped))
        return;
    // A different opacity each time, so the desktop never takes the cover as unchanged.
    static constexpr uint8_t Alphas[] = {255, 254, 253, 252};
    // The step runs through 255, 254, 253, 252 and back to 255. Its wrap at 2^32, a multiple of 4,
    // does not break the cycle.
    SmoothCover->Cover(Clipped, Alphas[SmoothCoverStep++ % 4]);
}

void FreeSmoothHackControl()
{
    SmoothCover.reset();
    SmoothCoverStep = 0;
}

std::u16string GetLocaleString(uint32_t Item)
{
    if (Item != LOCALE_SSHORTDATE && Item != LOCALE_SDATE)
        return {};
    locale_t L = newlocale(LC_TIME_MASK, "", nullptr);
    if (!L)
        L = newlocale(LC_TIME_MASK, "C", nullptr);
    // The picture must be built before freelocale, since the format text belongs to the locale. A
    // format of "%d.%m.%Y" gives "dd.MM.yyyy".
    const std::u16string Picture = L ? PictureOf(nl_langinfo_l(D_FMT, L)) : u"MM/dd/yy";
    if (L)
        freelocale(L);
    if (Item == LOCALE_SSHORTDATE)
        return Picture;
    // The separator is the first character that is not a picture letter, "." for "dd.MM.yyyy".
    for (char16_t C : Picture)
        if (C != u'd' && C != u'M' && C != u'y')
            return std::u16string(1, C);
    return u"/";
}

std::u16string DateToDayMonthText(double Date)
{
    // Days since 1899-12-30 to a calendar date (the fraction is the time of day).
    const int64_t Days = int64_t(std::floor(Date));
    // Day 25569 is 1970-01-01, so a Date of 25570.75 gives 86400 seconds, 2 January 1970.
    const time_t Seconds = time_t((Days - 25569) * 86400);
    tm Given;
    // Date is already a calendar date, so it is split without a time zone shift, whereas today is
    // taken in local time.
    gmtime_r(&Seconds, &Given);
    const time_t Now = time(nullptr);
    tm Today;
    localtime_r(&Now, &Today);
    if (Given.tm_year == Today.tm_year && Given.tm_yday == Today.tm_yday)
        return u"Today";
    const std::u16string Picture = GetLocaleString(LOCALE_SSHORTDATE);
    const std::u16string Separator = GetLocaleString(LOCALE_SDATE);
    auto Two = [](int V) {
        return std::u16string{char16_t(u'0' + V / 10 % 10), char16_t(u'0' + V % 10)};
    };
    // Only a picture that starts with the day puts it first. With "yyyy-MM-dd", 7 March becomes
    // "03-07"; the year is left out.
    const bool DayFirst = !Picture.empty() && (Picture[0] == u'd' || Picture[0] == u'D');
    const std::u16string Day = Two(Given.tm_mday), Month = Two(Given.tm_mon + 1);
    return DayFirst ? Day + Separator + Month : Month + Separator + Day;
}

std::u16string LowerFirstLetter(const std::u16string& Word)
{
    auto Lower = [](char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C - u'A' + u'a') : C; };
    // A capital A to Z in second place marks an abbreviation, so "MIDI" stays while "Volume"
    // becomes "volume". Words shorter than two characters stay too.
    if (Word.size() < 2 || Lower(Word[1]) != Word[1])
        return Word;
    std::u16string S = Word;
    S[0] = Lower(S[0]);
    return S;
}

std::u16string GetGraphicFileFilter()
{
    // Pairs of label and pattern separated by "|". A new format must go into its own pair and into
    // both halves of the first one.
    return u"All pictures (*.png;*.jpg;*.jpeg;*.gif;*.bmp)|*.png;*.jpg;*.jpeg;*.gif;*.bmp|"
           u"PNG pictures (*.png)|*.png|JPEG pictures (*.jpg;*.jpeg)|*.jpg;*.jpeg|"
           u"GIF pictures (*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp";
}
