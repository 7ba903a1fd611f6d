#include <gtest/gtest.h>

#include <string>

#include "Units/base/ClipboardTools.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkBackend.h"
#include "testing/OutsideTools.h"

namespace {

// A focused memo of the host on the screen, empty.
TQuickMemo& PlaceMemo(TDesktopKit& Kit)
{
    auto& M = Kit.Place<TQuickMemo>({20, 20, 320, 220}, nullptr);
    M.QuickFont().SetName("P_Normal");
    EXPECT_TRUE(Kit.Shown());
    M.SetFocus();
    return M;
}

} // namespace

// Dead keys and Ctrl+Shift+U compose through the desktop's input method, which hears where the
// caret is.
TEST(MemoDesktop, ComposedCharactersArriveAndTheInputMethodFollowsTheCaret)
{
    VN_REQUIRE_X11("xdotool", "xmodmap");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    TQuickMemo& M = PlaceMemo(Kit);
    x11test::RunOnDisplay("xmodmap -e 'keycode 231 = dead_acute'");
    x11test::PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(Kit.User("key --delay 40 dead_acute e", [&] { return M.Text() == u"é"; })) << Utf16ToUtf8(M.Text());
    EXPECT_TRUE(Kit.User("key --delay 40 ctrl+shift+u 2 6 0 5 space", [&] { return M.Text() == u"é★"; }))
        << Utf16ToUtf8(M.Text());
    // The caret's point in the host window's coordinates.
    TPoint Caret{int32_t(M.CaretPos().X) - M.HPos(), int32_t(M.CaretPos().Y) - M.VPos()};
    ClientToScreen(M.Handle(), Caret);
    TRect Frame;
    GetWindowRect(GetAncestorRoot(M.Handle()), Frame);
    const TRect Expected{Caret.X - Frame.Left, Caret.Y - Frame.Top, Caret.X - Frame.Left + 1, Caret.Y - Frame.Top + 1};
    EXPECT_TRUE(x11test::PumpUntil([&] { return X11->Backend->InputMethodCursor() == Expected; }));
}

// Our lines reach other programs with LF line breaks; theirs paste as CR lines.
TEST(MemoDesktop, CopiedLinesReachOtherProgramsWithLFAndTheirsPasteAsCRLines)
{
    VN_REQUIRE_X11("xclip");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    TQuickMemo& M = PlaceMemo(Kit);
    M.SetText(u"one\rtwo\r");
    M.Selectall();
    M.CopyToClipboard();
    std::string Out;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Out = x11test::RunOnDisplay("xclip -selection clipboard -o 2>/dev/null");
        return Out == "one\ntwo\n";
    })) << Out;
    x11test::RunOnDisplay("printf 'a\\nb\\n' | xclip -selection clipboard -i -t UTF8_STRING >/dev/null 2>&1");
    EXPECT_TRUE(x11test::PumpUntil([&] {
        std::u16string T;
        return GetClipboardText(T) && T == u"a\r\nb\r\n";
    }));
    M.SetText(u"");
    M.PasteFromClipboard();
    EXPECT_EQ(M.Text(), u"a\rb\r");
}

// A memo with a selection shows on the server as the headless core composes it.
TEST(MemoDesktop, ASelectionShowsAsComposedHeadless)
{
    VN_REQUIRE_X11("xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    TQuickMemo& M = PlaceMemo(Kit);
    M.SetText(u"Selected words over\rtwo lines and a third\r");
    M.SelFromTo(2, 30);
    const TRect Area{TDesktopKit::HostBounds.Left + 20, TDesktopKit::HostBounds.Top + 20,
                     TDesktopKit::HostBounds.Left + 320, TDesktopKit::HostBounds.Top + 220};
    EXPECT_LE(ScreenDifferenceOnceSettled(*X11, Area), 1);
}
