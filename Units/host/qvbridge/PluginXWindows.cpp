#include "Units/host/qvbridge/PluginXWindows.h"

#include <X11/Xlib.h>

namespace {

Display* BridgeDisplay()
{
    // Opened once and kept: the program ends with its plugin.
    static Display* const Opened = XOpenDisplay(nullptr);
    return Opened;
}

// A failed request on a window that just went (the plugin closed it) is no fault here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

uint64_t FindPluginXWindow(uint64_t Parent)
{
    Display* D = BridgeDisplay();
    if (!D || Parent == 0)
        return 0;
    auto* const Previous = XSetErrorHandler(IgnoreXError);
    XSync(D, False);
    Window Root = 0, Up = 0, *Children = nullptr;
    unsigned int Count = 0;
    uint64_t Found = 0;
    if (XQueryTree(D, Window(Parent), &Root, &Up, &Children, &Count) && Count > 0)
        Found = Children[Count - 1];
    if (Children)
        XFree(Children);
    XSetErrorHandler(Previous);
    return Found;
}

void ShowPluginXWindow(uint64_t Window, bool Visible)
{
    Display* D = BridgeDisplay();
    if (!D || Window == 0)
        return;
    auto* const Previous = XSetErrorHandler(IgnoreXError);
    if (Visible)
        XMapWindow(D, ::Window(Window));
    else
        XUnmapWindow(D, ::Window(Window));
    XSync(D, False);
    XSetErrorHandler(Previous);
}

void RepaintPluginXWindow(uint64_t Window)
{
    Display* D = BridgeDisplay();
    if (!D || Window == 0)
        return;
    auto* const Previous = XSetErrorHandler(IgnoreXError);
    XClearArea(D, ::Window(Window), 0, 0, 0, 0, True);
    XSync(D, False);
    XSetErrorHandler(Previous);
}
