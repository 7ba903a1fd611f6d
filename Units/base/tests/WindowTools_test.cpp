/*
 * Checks the window helpers by what they leave behind on the headless backend: message boxes
 * shown, messages still queued, keys sent, the current cursor and the active timer periods. The
 * Take functions hand over their log and empty it, so a test calls one first to drop what earlier
 * tests left. Fonts, animations and the refresh cover come in through one process-wide set of
 * hooks. Those hooks often capture locals of a test by reference, so they are cleared before the
 * test returns.
 */
#include "Units/base/WindowTools.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

#include "Units/base/MessageBoxHook.h"

namespace {

// Today as a local date-time in days since 1899-12-30, at midnight.
double LocalToday()
{
    const time_t Now = time(nullptr);
    tm L;
    localtime_r(&Now, &L);
    // The offset is added before rounding down, so the day changes at local midnight and not at
    // UTC midnight. 25569 is the day number of 1970-01-01. At 90000 seconds and an offset of
    // -7200, 82800 / 86400 rounds down to 0 and gives 25569; without the offset it would be 25570.
    return std::floor(double(Now + L.tm_gmtoff) / 86400.0) + 25569;
}

} // namespace

TEST(WindowTools, MessageBoxTextsSplitAtTheFirstBar)
{
    TakeShownMessageBoxes();
    HintMessageBox(u"Error|Disk full", MB_ICONERROR);
    HintMessageBox(u"Disk full", MB_OK);
    HintMessageBox(u"Warning|a|b", MB_OK);
    ShowDebugMessage(u"x|y", true);
    ShowDebugMessage(u"hidden", false);
    const auto Shown = TakeShownMessageBoxes();
    // Five calls but four boxes, since the debug message with a false flag is not shown. The size
    // is asserted because the lines below index into the list.
    ASSERT_EQ(Shown.size(), 4u);
    EXPECT_EQ(Shown[0].Caption, u"Error");
    EXPECT_EQ(Shown[0].Message, u"Disk full");
    // Without a bar the whole text serves as both caption and message.
    EXPECT_EQ(Shown[1].Caption, u"Disk full");
    EXPECT_EQ(Shown[1].Message, u"Disk full");
    EXPECT_EQ(Shown[2].Message, u"a|b");
    EXPECT_EQ(Shown[3].Caption, u"Debug");
    EXPECT_EQ(Shown[3].Message, u"x|y");

    std::u16string Seen;
    // The hook receives the text already split, and its result becomes the answer of the box. A
    // box that it handles is not logged, as the empty list at the end shows.
    SetMessageBoxHook([&](const std::u16string& C, const std::u16string& M, uint32_t) {
        Seen = C + u":" + M;
        return 7;
    });
    EXPECT_EQ(HintMessageBox(u"Info|Saved", MB_OK), 7);
    EXPECT_EQ(Seen, u"Info:Saved");
    SetMessageBoxHook(nullptr);
    EXPECT_TRUE(TakeShownMessageBoxes().empty());
}

TEST(WindowTools, QueueHelpersKeepInputAndDropKeys)
{
    std::vector<UINT> Handled;
    HWND W = AllocateHWnd([&](HWND, UINT Msg, WPARAM, LPARAM) -> LRESULT {
        Handled.push_back(Msg);
        return 0;
    });
    PostMessage(W, WM_PAINT, 0, 0);
    PostMessage(W, WM_KEYDOWN, 65, 0);
    PostMessage(W, WM_LBUTTONUP, 0, 0);
    PostMessage(W, WM_USER, 0, 0);
    PostMessage(W, WM_PAINT, 0, 0);
    EXPECT_TRUE(HasPendingMessages());
    EXPECT_TRUE(HasPendingLeftButtonUp(W));
    EXPECT_FALSE(HasPendingRightButtonUp(W));

    // The limit of 1 leaves the second paint message in the queue.
    ProcessPaintMessages(1);
    EXPECT_EQ(Handled, (std::vector<UINT>{WM_PAINT}));
    ProcessPendingMessages();
    // Sorted because the order in which paint and other messages are handled is not part of the
    // check.
    std::sort(Handled.begin(), Handled.end());
    EXPECT_EQ(Handled, (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_USER}));
    EXPECT_TRUE(HasPendingLeftButtonUp(W));
    // The queue is empty once mouse messages are gone, so the key press was really removed earlier
    // and not just skipped.
    DiscardMouseMessages(W);
    EXPECT_FALSE(HasPendingMessages());

    PostMessage(W, WM_MOUSEMOVE, 0, 0);
    // The quit request must survive the processing of pending messages with its exit code, or the
    // main loop would never see it.
    PostQuitMessage(3);
    PostMessage(W, WM_USER + 1, 0, 0);
    ProcessPendingMessages();
    TMsg M;
    ASSERT_TRUE(PeekMessage(M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(M.wParam, 3u);
    DiscardMouseMoves(W);
    // Drains whatever is left, so that the next test starts with an empty queue.
    while (PeekMessage(M, nullptr, 0, 0, PM_REMOVE)) {
    }
    DeallocateHWnd(W);
}

TEST(WindowTools, KeyInputPressesModifiersAroundTheKey)
{
    TakeSentKeyboardInput();
    using K = TKeyInput;
    // The mask bits are 1 for Shift, 2 for Alt and 4 for Control, so 0x05 is Shift with Control.
    // The last argument chooses the half of the stroke: 1 presses and releases, 2 only presses, 0
    // only releases. The result counts events: three down and three up make 6. Modifiers are
    // released in reverse order, after the key.
    EXPECT_EQ(SendKeyInput('V', 0x05, 1), 6u);
    EXPECT_EQ(TakeSentKeyboardInput(),
              (std::vector<K>{{VK_SHIFT, 0}, {VK_CONTROL, 0}, {'V', 0}, {'V', KEYEVENTF_KEYUP},
                              {VK_CONTROL, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}}));
    EXPECT_EQ(SendKeyInput('A', 0x02, 2), 2u);
    EXPECT_EQ(TakeSentKeyboardInput(), (std::vector<K>{{VK_MENU, 0}, {'A', 0}}));
    EXPECT_EQ(SendKeyInput('A', 0x02, 0), 2u);
    EXPECT_EQ(TakeSentKeyboardInput(), (std::vector<K>{{'A', KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP}}));
    EXPECT_TRUE(IsTouchShift(0x81));
    EXPECT_FALSE(IsTouchShift(0x7F));
}

TEST(WindowTools, DragThresholds)
{
    // A threshold of -1 allows 8 pixels and -2 allows 4, while 0 makes any movement a drag. Each
    // axis is judged alone: (104, 96) is 4 away on both and still within -2, although the diagonal
    // is longer than 4.
    SetDragOrigin(100, 100);
    EXPECT_FALSE(IsDragBeyondThreshold(108, 100, -1));
    EXPECT_TRUE(IsDragBeyondThreshold(109, 100, -1));
    EXPECT_TRUE(IsDragBeyondThreshold(100, 91, -1));
    EXPECT_FALSE(IsDragBeyondThreshold(104, 96, -2));
    EXPECT_TRUE(IsDragBeyondThreshold(105, 100, -2));
    EXPECT_TRUE(IsDragBeyondThreshold(101, 100, 0));
    EXPECT_FALSE(IsDragBeyondThreshold(100, 100, 0));
}

TEST(WindowTools, BusyCursorNestsAndTimerResolutionIsKept)
{
    int Starts = 0, Stops = 0, Level = 0;
    TWindowToolsHooks Hooks;
    Hooks.FancyAnimationLevel = [&] { return Level; };
    Hooks.StartWaitAnim = [&] { ++Starts; };
    Hooks.StopWaitAnim = [&] { ++Stops; };
    SetWindowToolsHooks(Hooks);
    SetCursor(IDC_ARROW);
    BeginBusyCursor();
    const HCURSOR Busy = GetCursor();
    EXPECT_NE(Busy, IDC_ARROW);
    BeginBusyCursor();
    // The inner end must not restore the arrow, because the outer busy section is still open.
    EndBusyCursor();
    EXPECT_EQ(GetCursor(), Busy);
    EndBusyCursor();
    EXPECT_EQ(GetCursor(), IDC_ARROW);
    SetCursor(IDC_WAIT);
    // An end without a begin must leave the cursor that was set in the meantime.
    EndBusyCursor();
    EXPECT_EQ(GetCursor(), IDC_WAIT);

    // At this level the animation replaces the busy cursor, so the cursor shape stays an arrow on
    // screen.
    Level = 3;
    BeginBusyCursor();
    EXPECT_EQ(GetCursor(), IDC_ARROW);
    EXPECT_EQ(Starts, 1);
    EndBusyCursor();
    EXPECT_EQ(GetCursor(), IDC_WAIT);
    // Stops is 2 while Starts is 1, so a stop hook has to accept a call with no start before it.
    EXPECT_EQ(Stops, 2);

    // While the cursor is hidden, a begin and end pair changes neither the shape nor the counters.
    SetCursorShowing(false);
    BeginBusyCursor();
    EndBusyCursor();
    EXPECT_EQ(GetCursor(), IDC_WAIT);
    EXPECT_EQ(Stops, 2);
    SetCursorShowing(true);
    SetWindowToolsHooks({});

    // Only one period is held at a time: 0 asks for 1 ms, 5 replaces that instead of adding to it,
    // and a negative value releases it.
    SetTimerResolution(0);
    EXPECT_EQ(ActiveTimerPeriods(), (std::vector<UINT>{1}));
    SetTimerResolution(5);
    EXPECT_EQ(ActiveTimerPeriods(), (std::vector<UINT>{5}));
    SetTimerResolution(-1);
    EXPECT_TRUE(ActiveTimerPeriods().empty());
}

TEST(WindowTools, StartUpValuesAndTexts)
{
    TWindowToolsHooks Hooks;
    Hooks.HasSystemFont = [](const std::string& F) { return F == "Segoe UI"; };
    SetWindowToolsHooks(Hooks);
    // The font hook is consulted during initialisation, so hooks must be in place before this
    // call. Without the hook the names fall back to Tahoma and a plain dash.
    InitWindowTools();
    EXPECT_EQ(UIFontName, "Segoe UI");
    EXPECT_EQ(UIFontFileName, "segoeui");
    EXPECT_EQ(NullValueGlyph, u'\u22EF');
    DoneWindowTools();
    SetWindowToolsHooks({});
    InitWindowTools();
    EXPECT_EQ(UIFontName, "Tahoma");
    EXPECT_EQ(NullValueGlyph, u'-');
    DoneWindowTools();

    EXPECT_EQ(LowerFirstLetter(u"Volume"), u"volume");
    // An upper-case second letter marks an abbreviation, which is kept; so is a single letter.
    EXPECT_EQ(LowerFirstLetter(u"MIDI"), u"MIDI");
    EXPECT_EQ(LowerFirstLetter(u"A"), u"A");
    EXPECT_EQ(ClampCoordinate(40000), 32000);
    EXPECT_EQ(ClampCoordinate(-40000), -32000);

    const int32_t Before = CountProcessThreads();
    // The count is taken inside the new thread, while it is certain to be alive.
    std::thread T([&] { EXPECT_EQ(CountProcessThreads(), Before + 1); });
    T.join();

    EXPECT_EQ(DateToDayMonthText(LocalToday() + 0.5), u"Today");
    // 2024-03-07 in the C locale, whose short dates put the month first.
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(GetLocaleString(LOCALE_SSHORTDATE), u"MM/dd/yy");
    // The fraction, 6 in the morning, is ignored, and the year is cut from the pattern together
    // with its separator.
    EXPECT_EQ(DateToDayMonthText(45358.25), u"03/07");
    unsetenv("LC_ALL");
}

namespace {

struct TCoverRecord {
    TRect R;
    uint8_t Alpha;
    bool operator==(const TCoverRecord&) const = default;
};

class TRecordingCover : public TSmoothRefreshCover {
public:
    explicit TRecordingCover(std::vector<TCoverRecord>& ALog) : Log(ALog) {}
    void Cover(const TRect& R, uint8_t Alpha) override { Log.push_back({R, Alpha}); }
    // A reference to the test's list, so the records survive when the cover is freed and made
    // again.
    std::vector<TCoverRecord>& Log;
};

} // namespace

TEST(WindowTools, SmoothRefreshCoversTheWorkAreaPartWithTurningOpacities)
{
    std::vector<TCoverRecord> Log;
    int Made = 0;
    SmoothRefreshRect({0, 0, 10, 10}); // no cover installed: nothing to do
    // Starts from the current hooks so that only the cover factory changes.
    TWindowToolsHooks Hooks = WindowToolsHooks();
    Hooks.MakeSmoothRefreshCover = [&] {
        ++Made;
        return std::make_unique<TRecordingCover>(Log);
    };
    SetWindowToolsHooks(Hooks);
    const TRect Work = GetWorkArea(); // the headless display: 1920 x 1040 above its bar
    ASSERT_EQ(Work, (TRect{0, 0, 1920, 1040}));
    EXPECT_EQ(GetWorkAreaHeight(), 1040);
    // Clipped at the work area's bottom edge, 1100 to 1040. The opacity then steps 255, 254, 253,
    // 252 and back to 255; a rectangle wholly outside does not use up a step.
    SmoothRefreshRect({100, 1000, 300, 1100});
    SmoothRefreshRect({-50, -50, -10, -10}); // outside: nothing
    for (int I = 0; I < 4; ++I)
        SmoothRefreshRect({0, 0, 20, 20});
    EXPECT_EQ(Log, (std::vector<TCoverRecord>{{{100, 1000, 300, 1040}, 255},
                                              {{0, 0, 20, 20}, 254},
                                              {{0, 0, 20, 20}, 253},
                                              {{0, 0, 20, 20}, 252},
                                              {{0, 0, 20, 20}, 255}}));
    EXPECT_EQ(Made, 1);
    FreeSmoothHackControl();
    SmoothRefreshRect({0, 0, 20, 20});
    EXPECT_EQ(Made, 2);
    // The previous opacity was 255, so 254 would follow if freeing the cover did not restart the
    // cycle.
    EXPECT_EQ(Log.back().Alpha, 255);
    // The cover refers to Log, so it has to go before this function returns.
    FreeSmoothHackControl();
    Hooks.MakeSmoothRefreshCover = nullptr;
    SetWindowToolsHooks(Hooks);
}
