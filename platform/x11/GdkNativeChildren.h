#pragma once
// The native child windows of the desktop backend: a GDK child window, native on the X server,
// inside the GDK window of its top-level, kept where the core's child stands. Display thread
// only.
#include <cstdint>
#include <unordered_map>

#include "platform/win/WinTypes.h"

typedef struct _GdkWindow GdkWindow;

namespace gdkdesk {

class TGdkNativeChildren {
public:
    ~TGdkNativeChildren();
    // RootWindow: the top-level's GDK window, null while it has none.
    void Place(HWND Wnd, GdkWindow* RootWindow, const TRect& InRoot, bool Visible);
    // The X window, 0 for none.
    uint64_t XIdOf(HWND Wnd) const;
    void Forget(HWND Wnd);
    // Before the top-level's GDK window goes: its children go first.
    void ForgetChildrenOf(GdkWindow* RootWindow);

private:
    struct TChild {
        GdkWindow* Window = nullptr;
        GdkWindow* RootWindow = nullptr;
        TRect Rect;
        bool Shown = false;
    };
    std::unordered_map<HWND, TChild> FChildren;
};

} // namespace gdkdesk
