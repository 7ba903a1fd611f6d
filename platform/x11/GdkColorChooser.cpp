/*
 * Runs GTK's colour dialog on the display thread while the calling thread keeps handling its
 * messages. The two share a TColorChooser: ColorResponded closes the dialog and posts the result
 * back, and that call, run on the caller's thread, ends AwaitDialog's loop.
 */
#include "platform/x11/GdkColorChooser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/x11/GdkDialogCaller.h"
#include "platform/x11/GdkDisplayThread.h"

namespace gdkdesk {

namespace {

// Shared by both threads; the dialog only on the display thread.
struct TColorChooser {
    HWND Wake = nullptr;
    GtkWidget* Dialog = nullptr;
    std::atomic<bool> Done{false};
    // Written by the posted call and read after the loop, both on the caller's thread, so these
    // two need no atomics.
    bool Accepted = false;
    COLORREF Chosen = 0;
};

GdkRGBA RgbaOf(COLORREF C)
{
    // Red is the lowest byte: 0x0080FF gives red 1.0, green 128 / 255 and blue 0.
    return {(C & 0xFF) / 255.0, (C >> 8 & 0xFF) / 255.0, (C >> 16 & 0xFF) / 255.0, 1.0};
}

COLORREF ColorRefOf(const GdkRGBA& C)
{
    // Rounding brings a byte back unchanged through RgbaOf, where cutting off could lose one; 0.5
    // gives 127.5 and so 128.
    auto Byte = [](double V) { return uint8_t(std::lround(std::clamp(V, 0.0, 1.0) * 255)); };
    return RGB(Byte(C.red), Byte(C.green), Byte(C.blue));
}

void ColorResponded(GtkDialog* Dialog, gint Response, gpointer Data)
{
    auto* C = static_cast<TColorChooser*>(Data);
    GdkRGBA Picked{};
    // The colour has to be read before the dialog is destroyed. Clearing Dialog afterwards keeps
    // AwaitDialog's quit path from destroying it twice.
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(Dialog), &Picked);
    gtk_widget_destroy(GTK_WIDGET(Dialog));
    C->Dialog = nullptr;
    PostToCaller(C->Wake, [C, Ok = Response == GTK_RESPONSE_OK, Color = ColorRefOf(Picked)] {
        C->Accepted = Ok;
        C->Chosen = Color;
        C->Done = true;
    });
}

void OpenColorChooser(TColorChooser& C, const TColorChooserSession& Session)
{
    C.Dialog = gtk_color_chooser_dialog_new(nullptr, nullptr);
    GtkColorChooser* Chooser = GTK_COLOR_CHOOSER(C.Dialog);
    gtk_color_chooser_set_use_alpha(Chooser, FALSE);
    GdkRGBA Custom[16];
    for (size_t I = 0; I < 16; ++I)
        Custom[I] = RgbaOf(Session.CustomColors[I]);
    gtk_color_chooser_add_palette(Chooser, GTK_ORIENTATION_HORIZONTAL, 8, 16, Custom);
    const GdkRGBA Color = RgbaOf(Session.Color);
    gtk_color_chooser_set_rgba(Chooser, &Color);
    if (Session.FullOpen)
        g_object_set(C.Dialog, "show-editor", TRUE, nullptr);
    g_signal_connect(C.Dialog, "response", G_CALLBACK(ColorResponded), &C);
    gtk_widget_show_all(C.Dialog);
    gtk_window_present(GTK_WINDOW(C.Dialog));
}

} // namespace

bool RunColorChooser(TGdkDisplayThread& Display, TColorChooserSession& Session)
{
    auto C = std::make_shared<TColorChooser>();
    C->Wake = MakeCallerWindow();
    // The dialog works from a copy of Session; the caller's own changes only when the answer was
    // OK.
    Display.Post([C, Session] { OpenColorChooser(*C, Session); });
    const bool Answered = AwaitDialog(Display, C, C->Done, C->Dialog);
    CloseCallerWindow(C->Wake);
    if (!Answered || !C->Accepted)
        return false;
    Session.Color = C->Chosen;
    return true;
}

} // namespace gdkdesk
