#pragma once
// Typed text through the desktop's input method: GTK's simple context, which composes dead
// keys and compose sequences and takes Ctrl+Shift+U with hexadecimal digits, without a daemon.
// It learns where the caret is so that the desktop can place what it shows there. Display
// thread only.
#include <gdk/gdk.h>

#include <string>

typedef struct _GtkIMContext GtkIMContext;

namespace gdkdesk {

class TGdkInputMethod {
public:
    TGdkInputMethod() = default;
    ~TGdkInputMethod();
    TGdkInputMethod(const TGdkInputMethod&) = delete;
    TGdkInputMethod& operator=(const TGdkInputMethod&) = delete;

    // True when the input method took the key (a press or a release); what it committed then
    // is appended to Committed.
    bool Filter(GdkEventKey& Key, std::u16string& Committed);
    // The caret's rectangle in Window's coordinates.
    void PlaceCursor(GdkWindow* Window, const GdkRectangle& Caret);
    const GdkRectangle& CursorLocation() const { return FCursor; }
    // Window is going away: the input method lets go of it.
    void ForgetWindow(GdkWindow* Window);

private:
    static void Commit(GtkIMContext* Context, const char* Text, void* Self);
    GtkIMContext* Context();

    GtkIMContext* FContext = nullptr;
    GdkWindow* FClient = nullptr;
    GdkRectangle FCursor{0, 0, 0, 0};
    std::u16string FCommitted;
};

} // namespace gdkdesk
