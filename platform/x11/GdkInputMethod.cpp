#include "platform/x11/GdkInputMethod.h"

#include <gtk/gtk.h>

#include "platform/win/CodePage.h"

namespace gdkdesk {

TGdkInputMethod::~TGdkInputMethod()
{
    if (!FContext)
        return;
    gtk_im_context_set_client_window(FContext, nullptr);
    g_object_unref(FContext);
}

GtkIMContext* TGdkInputMethod::Context()
{
    // Made at first use: the first context loads the compose table on a worker thread that
    // reads the environment, which must not run while the program starts and sets its own.
    if (!FContext) {
        FContext = gtk_im_context_simple_new();
        g_signal_connect(FContext, "commit", G_CALLBACK(Commit), this);
    }
    return FContext;
}

void TGdkInputMethod::Commit(GtkIMContext*, const char* Text, void* Self)
{
    static_cast<TGdkInputMethod*>(Self)->FCommitted += Utf8ToUtf16(Text);
}

bool TGdkInputMethod::Filter(GdkEventKey& Key, std::u16string& Committed)
{
    FCommitted.clear();
    const bool Taken = gtk_im_context_filter_keypress(Context(), &Key);
    Committed += FCommitted;
    FCommitted.clear();
    return Taken;
}

void TGdkInputMethod::PlaceCursor(GdkWindow* Window, const GdkRectangle& Caret)
{
    if (Window != FClient) {
        gtk_im_context_set_client_window(Context(), Window);
        FClient = Window;
    }
    FCursor = Caret;
    gtk_im_context_set_cursor_location(Context(), &Caret);
}

void TGdkInputMethod::ForgetWindow(GdkWindow* Window)
{
    if (Window != FClient || !FContext)
        return;
    gtk_im_context_set_client_window(FContext, nullptr);
    FClient = nullptr;
}

} // namespace gdkdesk
