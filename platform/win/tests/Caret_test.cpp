#include "platform/win/Caret.h"

#include <gtest/gtest.h>

#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

// A caret is made hidden and shows once every hiding is undone; only its window, or any
// window when none is named, hides and shows it; without a caret every call fails.
TEST(Caret, HidingNestsAndBelongsToTheCaretsWindow)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE});
    TRecordedWindow Other(Log, {WS_POPUP | WS_VISIBLE});
    EXPECT_FALSE(HideCaret(nullptr));
    EXPECT_FALSE(ShowCaret(nullptr));
    EXPECT_FALSE(DestroyCaret());
    EXPECT_FALSE(CreateCaret(nullptr));

    ASSERT_TRUE(CreateCaret(W.Wnd));
    EXPECT_TRUE(ShowCaret(W.Wnd));
    EXPECT_FALSE(ShowCaret(W.Wnd)); // shown already
    EXPECT_FALSE(HideCaret(Other.Wnd));
    EXPECT_TRUE(HideCaret(W.Wnd));
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_TRUE(ShowCaret(nullptr));
    EXPECT_TRUE(ShowCaret(W.Wnd));
    EXPECT_FALSE(ShowCaret(W.Wnd));

    ASSERT_TRUE(CreateCaret(Other.Wnd)); // the thread's one caret moves, hidden again
    EXPECT_FALSE(HideCaret(W.Wnd));
    EXPECT_TRUE(ShowCaret(Other.Wnd));
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(HideCaret(nullptr));
}

TEST(Caret, PositionBelongsToTheCaretAndStartsAtTheOrigin)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE});
    TPoint P{7, 7};
    EXPECT_FALSE(SetCaretPos(3, 4));
    EXPECT_FALSE(GetCaretPos(P));
    ASSERT_TRUE(CreateCaret(W.Wnd));
    ASSERT_TRUE(GetCaretPos(P));
    EXPECT_EQ(P, (TPoint{0, 0}));
    EXPECT_TRUE(SetCaretPos(12, -5));
    ASSERT_TRUE(GetCaretPos(P));
    EXPECT_EQ(P, (TPoint{12, -5}));
    ASSERT_TRUE(CreateCaret(W.Wnd));
    GetCaretPos(P);
    EXPECT_EQ(P, (TPoint{0, 0}));
    DestroyCaret();
}
