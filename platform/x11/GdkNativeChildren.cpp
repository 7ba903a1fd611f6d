/*
 * Keeps one native GDK child window for each core child window it was asked to place, in a map
 * keyed by HWND. Place creates the window on first use, then moves, shows or hides it by comparing
 * the request with what the entry remembers. An entry owns its GDK window: whatever erases the
 * entry destroys the window first, and the destructor destroys the rest.
 */
#include "platform/x11/GdkNativeChildren.h"

#include <gdk/gdkx.h>

#include <algorithm>

namespace gdkdesk {

TGdkNativeChildren::~TGdkNativeChildren()
{
    for (auto& [Wnd, C] : FChildren)
        gdk_window_destroy(C.Window);
}

void TGdkNativeChildren::Place(HWND Wnd, GdkWindow* RootWindow, const TRect& InRoot, bool Visible)
{
    // Without a parent nothing is created, and returning before the map lookup keeps an entry
    // without a window out of the map.
    if (!RootWindow)
        return;
    TChild& C = FChildren[Wnd];
    // An X window cannot be 0 pixels wide or high, so a rectangle with Left 10 and Right 10
    // becomes 1 pixel wide. C.Rect keeps the rectangle as asked for, so the same empty rectangle
    // does not move the window again.
    const int Width = std::max(InRoot.Right - InRoot.Left, 1), Height = std::max(InRoot.Bottom - InRoot.Top, 1);
    if (!C.Window) {
        GdkWindowAttr A{};
        A.x = InRoot.Left;
        A.y = InRoot.Top;
        A.width = Width;
        A.height = Height;
        A.wclass = GDK_INPUT_OUTPUT;
        A.window_type = GDK_WINDOW_CHILD;
        C.Window = gdk_window_new(RootWindow, &A, GDK_WA_X | GDK_WA_Y);
        // A window of its own on the server, which another program's window can be a child of.
        gdk_window_ensure_native(C.Window);
        C.RootWindow = RootWindow;
        C.Rect = InRoot;
        C.Shown = false;
    } else if (C.Rect != InRoot) {
        gdk_window_move_resize(C.Window, InRoot.Left, InRoot.Top, Width, Height);
        C.Rect = InRoot;
    }
    // Showing and raising happen on the change to visible, not on each call, so a repeated Place
    // does not restack the window.
    if (Visible && !C.Shown) {
        gdk_window_show_unraised(C.Window);
        // Above the top-level's own pixels; the core's siblings never cover it.
        gdk_window_raise(C.Window);
    } else if (!Visible && C.Shown) {
        gdk_window_hide(C.Window);
    }
    C.Shown = Visible;
    // GDK buffers its requests; the flush sends them now rather than at some later turn of the
    // loop.
    gdk_display_flush(gdk_window_get_display(C.Window));
}

uint64_t TGdkNativeChildren::XIdOf(HWND Wnd) const
{
    auto Found = FChildren.find(Wnd);
    return Found != FChildren.end() ? gdk_x11_window_get_xid(Found->second.Window) : 0;
}

void TGdkNativeChildren::Forget(HWND Wnd)
{
    auto Found = FChildren.find(Wnd);
    if (Found == FChildren.end())
        return;
    gdk_window_destroy(Found->second.Window);
    FChildren.erase(Found);
}

// GDK destroys child windows along with their parent, so entries left here would point at dead
// windows. Erasing them also lets a later Place create a child in a new top-level window.
void TGdkNativeChildren::ForgetChildrenOf(GdkWindow* RootWindow)
{
    for (auto It = FChildren.begin(); It != FChildren.end();)
        if (It->second.RootWindow == RootWindow) {
            gdk_window_destroy(It->second.Window);
            // erase returns the next valid iterator, which is why the loop advances by hand.
            It = FChildren.erase(It);
        } else {
            ++It;
        }
}

} // namespace gdkdesk
