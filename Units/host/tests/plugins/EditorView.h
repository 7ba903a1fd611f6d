#pragma once
// The test effect's editor: a window of one known colour made under the X window the host
// gives, on the plugin's own X connection, resized when the plugin asks for a new size.
#include <X11/Xlib.h>

#include <cstdint>

#include "platform/vst/VST2Intf.h"

constexpr uint32_t TestEditorColour = 0x3366CC;
constexpr int16_t TestEditorWidth = 240;
constexpr int16_t TestEditorHeight = 130;

class TEditorView {
public:
    ~TEditorView() { Close(); }

    ERect* Rect() { return &Bounds; }

    bool Open(uintptr_t Parent)
    {
        Close();
        if (Parent == 0 || !(Shown = XOpenDisplay(nullptr)))
            return false;
        View = XCreateSimpleWindow(Shown, Window(Parent), 0, 0, unsigned(Bounds.right), unsigned(Bounds.bottom), 0, 0,
                                   TestEditorColour);
        XMapWindow(Shown, View);
        XSync(Shown, False);
        return true;
    }

    void Close()
    {
        if (!Shown)
            return;
        XDestroyWindow(Shown, View);
        XCloseDisplay(Shown);
        Shown = nullptr;
        View = 0;
    }

    void Resize(int32_t Width, int32_t Height)
    {
        Bounds.right = int16_t(Width);
        Bounds.bottom = int16_t(Height);
        if (!Shown)
            return;
        XResizeWindow(Shown, View, unsigned(Width), unsigned(Height));
        XSync(Shown, False);
    }

private:
    ERect Bounds{0, 0, TestEditorHeight, TestEditorWidth};
    Display* Shown = nullptr;
    Window View = 0;
};
