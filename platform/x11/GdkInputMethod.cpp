#include "platform/x11/GdkInputMethod.h"

#include <gtk/gtk.h>

#include "platform/win/CodePage.h"

namespace gdkdesk {

TGdkInputMethod::TGdkInputMethod() : FContext(gtk_im_context_simple_new())
{
    g_signal_connect(FContext, "commit", G_CALLBACK(Commit), this);
}

TGdkInputMethod::~TGdkInputMethod()
{
    gtk_im_context_set_client_window(FContext, nullptr);
    g_object_unref(FContext);
}

void TGdkInputMethod::Commit(GtkIMContext*, const char* Text, void* Self)
{
    static_cast<TGdkInputMethod*>(Self)->FCommitted += Utf8ToUtf16(Text);
}

bool TGdkInputMethod::Filter(GdkEventKey& Key, std::u16string& Committed)
{
    FCommitted.clear();
    const bool Taken = gtk_im_context_filter_keypress(FContext, &Key);
    Committed += FCommitted;
    FCommitted.clear();
    return Taken;
}

void TGdkInputMethod::PlaceCursor(GdkWindow* Window, const GdkRectangle& Caret)
{
    if (Window != FClient) {
        gtk_im_context_set_client_window(FContext, Window);
        FClient = Window;
    }
    FCursor = Caret;
    gtk_im_context_set_cursor_location(FContext, &Caret);
}

void TGdkInputMethod::ForgetWindow(GdkWindow* Window)
{
    if (Window != FClient)
        return;
    gtk_im_context_set_client_window(FContext, nullptr);
    FClient = nullptr;
}

} // namespace gdkdesk
