/*
 * Checks keyboard input, activation and focus by feeding events to the headless desktop and
 * comparing the messages that recorded windows receive. The windows write to one shared log, so
 * its order shows how messages to different windows interleave. Fed keys have to be pumped through
 * TranslateMessage and DispatchMessage before their messages and characters can be checked. Tests
 * clear the log after their setup, so that the messages of window creation do not mix with those
 * under test.
 */
#include "platform/win/Focus.h"

#include <gtest/gtest.h>

#include "platform/win/Hooks.h"
#include "platform/win/Keyboard.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

class Focus : public ::testing::Test {
protected:
    void SetUp() override { ResetInput(); }
    void TearDown() override
    {
        // Modifiers a test left down are released and pumped before the reset, so that the next
        // test does not start with Shift, Alt or Control held.
        for (uint16_t Key : {VK_SHIFT, VK_MENU, VK_CONTROL})
            FeedKey(Key, false);
        PumpTranslated();
        ResetInput();
    }
    // The usual loop: characters are made as keys are taken.
    static void PumpTranslated()
    {
        TMsg Msg;
        while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    }
    TLog Log;
};

using TSequence = std::vector<std::pair<HWND, UINT>>;
// Used as a filter on the log, so painting, sizing and other messages do not disturb the expected
// sequences.
const std::vector<UINT> ActivationMessages{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS};

} // namespace

TEST_F(Focus, KeysRepeatWithThePreviousStateBitAndMakeCharacters)
{
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE});
    SetFocus(W.Wnd);
    Log.Clear();
    FeedKey('A', true, 0x1E);
    FeedKey('A', true, 0x1E);
    FeedKey('A', false, 0x1E);
    FeedKey(VK_SHIFT, true);
    FeedKey('B', true);
    PumpTranslated();
    std::vector<LPARAM> KeyBits;
    std::u16string Chars;
    for (const TSeen& S : Log.Seen) {
        if (S.Msg == WM_KEYDOWN || S.Msg == WM_KEYUP)
            KeyBits.push_back(S.LParam & ~LPARAM(0xFFFF));
        if (S.Msg == WM_CHAR)
            Chars += char16_t(S.WParam);
    }
    // The mask removes the repeat count in the low 16 bits. Scan code 0x1E sits at bit 16, the
    // repeated press adds bit 30 for a key already down, and the release sets bits 31 and 30,
    // giving 0xC01E0000. Shift and B were fed without a scan code, so their bits are 0.
    EXPECT_EQ(KeyBits, (std::vector<LPARAM>{0x1E << 16, 0x1E << 16 | 1 << 30, LPARAM(0xC01E0000u), 0, 0}));
    EXPECT_EQ(Chars, u"aaB");
    // The high bit makes the value negative while a key is down. Shift was never released, and A
    // was.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState('A'), 0);
    // The second press of A was a repeat and did not toggle it back.
    EXPECT_EQ(GetKeyState('A') & 1, 1); // toggled once by the press
}

TEST_F(Focus, TextArrivesAsCharactersOfItsUtf16Units)
{
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE});
    SetFocus(W.Wnd);
    Log.Clear();
    FeedText(u"é€\U0001F3B9");
    PumpTranslated();
    std::u16string Chars;
    for (const TSeen& S : Log.Seen)
        if (S.Msg == WM_CHAR)
            Chars += char16_t(S.WParam);
    EXPECT_EQ(Chars, u"é€\U0001F3B9");
    // The first two characters take one unit each and the last a surrogate pair, so it arrives as
    // two WM_CHAR messages.
    EXPECT_EQ(Chars.size(), 4u);
}

TEST_F(Focus, AltMakesSystemKeysAndMediaKeysBecomeAppCommands)
{
    TRecordedWindow Top(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, Top.Wnd});
    SetFocus(Child.Wnd);
    Log.Clear();
    FeedKey(VK_MENU, true);
    FeedKey('F', true);
    FeedKey('F', false);
    FeedKey(VK_MENU, false);
    FeedKey(VK_MEDIA_PLAY_PAUSE, true);
    PumpTranslated();
    // Both edges of Alt and of F come as system keys, F also makes a WM_SYSCHAR, and the media
    // key, pressed after Alt is up, is an ordinary WM_KEYDOWN.
    EXPECT_EQ(Log.Of(Child.Wnd, {WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP}),
              (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP, WM_KEYDOWN}));
    auto Command = Log.Sequence({WM_APPCOMMAND});
    // The command reaches the focused child first and then its parent, as neither window handles
    // it.
    EXPECT_EQ(Command, (TSequence{{Child.Wnd, WM_APPCOMMAND}, {Top.Wnd, WM_APPCOMMAND}}));
    const TSeen& Seen = *std::find_if(Log.Seen.begin(), Log.Seen.end(), [](const TSeen& S) { return S.Msg == WM_APPCOMMAND; });
    EXPECT_EQ(GET_APPCOMMAND_LPARAM(Seen.LParam), APPCOMMAND_MEDIA_PLAY_PAUSE);
    const TSeen& SysDown = *std::find_if(Log.Seen.begin(), Log.Seen.end(), [](const TSeen& S) { return S.Msg == WM_SYSKEYDOWN && S.WParam == 'F'; });
    // Bit 29 tells that Alt was held during the press.
    EXPECT_TRUE(SysDown.LParam & (1 << 29));
}

TEST_F(Focus, ActivationMovesFromWindowToWindowInOrder)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE});
    // Showing the first window also brings the program to the front, hence WM_ACTIVATEAPP before
    // the window's own messages.
    EXPECT_EQ(Log.Sequence(ActivationMessages),
              (TSequence{{A.Wnd, WM_ACTIVATEAPP}, {A.Wnd, WM_NCACTIVATE}, {A.Wnd, WM_ACTIVATE}, {A.Wnd, WM_SETFOCUS}}));
    TRecordedWindow B(Log, {WS_POPUP});
    Log.Clear();
    ShowWindow(B.Wnd, SW_SHOW);
    // Activation stays within the program, so there is no WM_ACTIVATEAPP. A is told of its loss
    // completely before B hears of its gain.
    EXPECT_EQ(Log.Sequence(ActivationMessages),
              (TSequence{{A.Wnd, WM_NCACTIVATE}, {A.Wnd, WM_ACTIVATE}, {A.Wnd, WM_KILLFOCUS},
                         {B.Wnd, WM_NCACTIVATE}, {B.Wnd, WM_ACTIVATE}, {B.Wnd, WM_SETFOCUS}}));
    EXPECT_EQ(GetActiveWindow(), B.Wnd);
    EXPECT_EQ(GetFocus(), B.Wnd);
    EXPECT_EQ(GetTopWindow(nullptr), B.Wnd);
    // The first WM_ACTIVATE in the log is A's, and its LParam names the window that takes over.
    const TSeen& Inactive = *std::find_if(Log.Seen.begin(), Log.Seen.end(), [&](const TSeen& S) { return S.Msg == WM_ACTIVATE; });
    EXPECT_EQ(Inactive.WParam, WA_INACTIVE);
    EXPECT_EQ(Inactive.LParam, reinterpret_cast<LPARAM>(B.Wnd));
}

TEST_F(Focus, NoActivateShowsAndStylesLeaveTheActiveWindow)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow ExStyled(Log, {WS_POPUP, WS_EX_NOACTIVATE});
    TRecordedWindow Plain(Log, {WS_POPUP});
    // Three ways to show or raise a window without activating it: the extended style, SW_SHOWNA
    // and SWP_NOACTIVATE. The first window must still become visible.
    ShowWindow(ExStyled.Wnd, SW_SHOW);
    ShowWindow(Plain.Wnd, SW_SHOWNA);
    SetWindowPos(Plain.Wnd, HWND_TOP, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), A.Wnd);
    EXPECT_EQ(Log.Of(ExStyled.Wnd, ActivationMessages), std::vector<UINT>{});
    EXPECT_EQ(Log.Of(Plain.Wnd, ActivationMessages), std::vector<UINT>{});
    EXPECT_TRUE(IsWindowVisible(ExStyled.Wnd));
}

TEST_F(Focus, AnotherProgramInFrontDeactivatesTheProgram)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow Hidden(Log, {WS_POPUP});
    Log.Clear();
    FeedOtherProgramActivated();
    // WM_ACTIVATEAPP goes to the top-level windows of the program, even to one that is hidden and
    // was never active.
    EXPECT_EQ(Log.Sequence(ActivationMessages),
              (TSequence{{A.Wnd, WM_NCACTIVATE}, {A.Wnd, WM_ACTIVATE}, {A.Wnd, WM_KILLFOCUS},
                         {Hidden.Wnd, WM_ACTIVATEAPP}, {A.Wnd, WM_ACTIVATEAPP}}));
    // The last message is A's WM_ACTIVATEAPP, where 0 means that the program is losing activation.
    EXPECT_EQ(Log.Seen.back().WParam, 0u);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    Log.Clear();
    SetForegroundWindow(A.Wnd);
    EXPECT_EQ(Log.Of(A.Wnd, {WM_ACTIVATEAPP}), std::vector<UINT>{WM_ACTIVATEAPP});
    EXPECT_EQ(GetFocus(), A.Wnd);
}

TEST_F(Focus, HidingTheActiveWindowActivatesItsOwner)
{
    TRecordedWindow Owner(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    TRecordedWindow Other(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    TRecordedWindow Dialog(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 50, 50}, Owner.Wnd});
    EXPECT_EQ(GetActiveWindow(), Dialog.Wnd);
    // Other was shown after Owner, so picking Owner here shows that ownership counts before the
    // order of showing.
    ShowWindow(Dialog.Wnd, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), Owner.Wnd);
    DestroyWindow(Owner.Wnd);
    EXPECT_EQ(GetActiveWindow(), Other.Wnd);
}

TEST_F(Focus, FocusMovesWithKillAndSetAndActivatesItsTopLevelWindow)
{
    TRecordedWindow A(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow B(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, A.Wnd});
    Log.Clear();
    // The result is the window that had the focus before: B, as the last one shown.
    EXPECT_EQ(SetFocus(Child.Wnd), B.Wnd);
    EXPECT_EQ(GetActiveWindow(), A.Wnd);
    // Focusing a child of an inactive window activates A first. A takes the focus for a moment and
    // then hands it to the child, which is why A gets both messages.
    EXPECT_EQ(Log.Sequence({WM_SETFOCUS, WM_KILLFOCUS}),
              (TSequence{{B.Wnd, WM_KILLFOCUS}, {A.Wnd, WM_SETFOCUS}, {A.Wnd, WM_KILLFOCUS}, {Child.Wnd, WM_SETFOCUS}}));
    EXPECT_EQ(Log.Seen.back().WParam, reinterpret_cast<WPARAM>(A.Wnd));
    DestroyWindow(Child.Wnd);
    // The focus does not fall back to the parent when the focused child is destroyed.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Focus, WaitMessageReturnsForWhatArrivedSinceTheLastWait)
{
    TRecordedWindow W(Log, {WS_POPUP});
    // This message is never taken before the second wait, which therefore has to wait for the
    // timer and not return for the old message.
    PostMessage(W.Wnd, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage());
    UINT_PTR Timer = SetTimer(W.Wnd, 1, 50);
    EXPECT_TRUE(WaitMessage()); // the timer's time comes on the virtual clock
    KillTimer(W.Wnd, Timer);
    PumpReady();
}
