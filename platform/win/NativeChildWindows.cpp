/*
 * Keeps a process-wide set of child windows and gives the backend each one's place inside its
 * top-level window. MakeNativeChildWindow adds a handle and places it at once;
 * PlaceNativeChildren, run again after presents, drops handles whose window is gone and places
 * those under the given root. The set's mutex is released before the window core or the backend is
 * called.
 */
#include "platform/win/NativeChildWindows.h"

#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/win/Messages.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace {

struct TNativeChildren {
    std::mutex Lock;
    std::unordered_set<HWND> Windows;
};

TNativeChildren& NativeChildren()
{
    static TNativeChildren Children;
    return Children;
}

} // namespace

void MakeNativeChildWindow(HWND Wnd)
{
    if (!IsWindow(Wnd) || !(GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CHILD))
        return;
    {
        std::lock_guard<std::mutex> Held(NativeChildren().Lock);
        NativeChildren().Windows.insert(Wnd);
    }
    PlaceNativeChildren(GetAncestorRoot(Wnd));
}

bool IsNativeChildWindow(HWND Wnd)
{
    std::lock_guard<std::mutex> Held(NativeChildren().Lock);
    return NativeChildren().Windows.count(Wnd) > 0;
}

void PlaceNativeChildren(HWND Root)
{
    // Walking a copy lets entries be erased on the way and leaves the non-recursive mutex free for
    // that.
    std::vector<HWND> Children;
    {
        std::lock_guard<std::mutex> Held(NativeChildren().Lock);
        Children.assign(NativeChildren().Windows.begin(), NativeChildren().Windows.end());
    }
    TRect RootRect;
    const bool HasRoot = Root && GetWindowRect(Root, RootRect);
    for (HWND Child : Children) {
        if (!IsWindow(Child)) {
            {
                std::lock_guard<std::mutex> Held(NativeChildren().Lock);
                NativeChildren().Windows.erase(Child);
            }
            WindowBackend().ForgetWindow(Child);
            continue;
        }
        TRect R;
        if (!HasRoot || GetAncestorRoot(Child) != Root || !GetWindowRect(Child, R))
            continue;
        // A child at screen 130, 90 under a root at 100, 50 gets 30, 40.
        const TRect InRoot{R.Left - RootRect.Left, R.Top - RootRect.Top, R.Right - RootRect.Left,
                           R.Bottom - RootRect.Top};
        WindowBackend().PlaceNativeChild(Child, Root, InRoot, IsWindowVisible(Child));
    }
}
