// Native child windows: the backend is told where a marked child stands in its top-level window
// each time that window is shown anew, as its parents move and hide, and forgets it once gone.
#include "platform/win/NativeChildWindows.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "platform/win/tests/WindowFixture.h"

namespace {

using namespace wintest;

struct TPlaced {
    HWND Root;
    TRect InRoot;
    bool Visible;
};

class TPlacingBackend : public THeadlessBackend {
public:
    void PlaceNativeChild(HWND Wnd, HWND Root, const TRect& InRoot, bool Visible) override
    {
        Placed[Wnd] = {Root, InRoot, Visible};
    }
    void ForgetWindow(HWND Wnd) override { Forgotten.push_back(Wnd); }
    std::map<HWND, TPlaced> Placed;
    std::vector<HWND> Forgotten;
};

class NativeChildWindows : public ::testing::Test {
protected:
    NativeChildWindows()
    {
        auto Owned = std::make_unique<TPlacingBackend>();
        Backend = Owned.get();
        SetWindowBackend(std::move(Owned));
    }
    ~NativeChildWindows() override { SetWindowBackend(std::make_unique<THeadlessBackend>()); }
    void Present(HWND Wnd)
    {
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        PumpReady();
    }
    TLog Log;
    TPlacingBackend* Backend = nullptr;
};

} // namespace

TEST_F(NativeChildWindows, ANativeChildFollowsItsParentsMovesAndVisibility)
{
    TRecordedWindow Top(Log, {WS_POPUP | WS_VISIBLE, 0, {10, 10, 310, 210}});
    TRecordedWindow Panel(Log, {WS_CHILD | WS_VISIBLE, 0, {20, 30, 220, 130}, Top.Wnd});
    TRecordedWindow Editor(Log, {WS_CHILD | WS_VISIBLE, 0, {5, 5, 55, 45}, Panel.Wnd});
    MakeNativeChildWindow(Editor.Wnd);
    EXPECT_TRUE(IsNativeChildWindow(Editor.Wnd));
    ASSERT_TRUE(Backend->Placed.contains(Editor.Wnd));
    EXPECT_EQ(Backend->Placed[Editor.Wnd].Root, Top.Wnd);
    EXPECT_EQ(Backend->Placed[Editor.Wnd].InRoot, (TRect{25, 35, 75, 75}));
    EXPECT_TRUE(Backend->Placed[Editor.Wnd].Visible);

    MoveWindow(Panel.Wnd, 40, 50, 200, 100, true);
    PumpReady();
    EXPECT_EQ(Backend->Placed[Editor.Wnd].InRoot, (TRect{45, 55, 95, 95}));
    // The top-level's own moves are the desktop's: the child stays where it is in it.
    MoveWindow(Top.Wnd, 100, 100, 300, 200, true);
    Present(Top.Wnd);
    EXPECT_EQ(Backend->Placed[Editor.Wnd].InRoot, (TRect{45, 55, 95, 95}));

    ShowWindow(Panel.Wnd, SW_HIDE);
    Present(Top.Wnd);
    EXPECT_FALSE(Backend->Placed[Editor.Wnd].Visible);
    ShowWindow(Panel.Wnd, SW_SHOWNA);
    Present(Top.Wnd);
    EXPECT_TRUE(Backend->Placed[Editor.Wnd].Visible);

    const HWND Gone = Editor.Wnd;
    DestroyWindow(Gone);
    Present(Top.Wnd);
    EXPECT_FALSE(IsNativeChildWindow(Gone));
    EXPECT_NE(std::find(Backend->Forgotten.begin(), Backend->Forgotten.end(), Gone), Backend->Forgotten.end());
}

TEST_F(NativeChildWindows, OnlyChildWindowsBecomeNative)
{
    TRecordedWindow Top(Log, {WS_POPUP | WS_VISIBLE, 0, {0, 0, 100, 100}});
    MakeNativeChildWindow(Top.Wnd);
    EXPECT_FALSE(IsNativeChildWindow(Top.Wnd));
    EXPECT_TRUE(Backend->Placed.empty());
    // Without a desktop there is no window behind it for another program.
    TRecordedWindow Child(Log, {WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, Top.Wnd});
    MakeNativeChildWindow(Child.Wnd);
    EXPECT_EQ(WindowBackend().NativeHandleOf(Child.Wnd), 0u);
}
