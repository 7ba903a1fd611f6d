/*
 * Turns a core cursor into a GDK one in two steps. CursorLookOf takes what it needs from the core,
 * and GdkCursorOf builds the cursor from that look alone, so the second step can run on the
 * display thread without touching the core's cursor.
 */
#include "platform/x11/GdkCursors.h"

#include <gdk/gdk.h>

namespace gdkdesk {

namespace {

struct TStandardCursor {
    HCURSOR Id;
    // A string literal, so the pointer copied into a TCursorLook stays good after the look passes
    // to another thread.
    const char* Name;
};

// The standard cursor numbers and the desktop theme's names for them.
constexpr TStandardCursor StandardCursors[] = {
    {IDC_ARROW, "default"},    {32513, "text"},         {IDC_WAIT, "wait"},       {32515, "crosshair"},
    {32516, "n-resize"},       {32642, "nwse-resize"},  {32643, "nesw-resize"},   {32644, "ew-resize"},
    {32645, "ns-resize"},      {32646, "move"},         {32648, "not-allowed"},   {32649, "pointer"},
    {32650, "progress"},       {32651, "help"},
};

} // namespace

TCursorLook CursorLookOf(HCURSOR Cursor, bool Showing)
{
    TCursorLook Look;
    if (!Showing || !Cursor)
        return Look;
    TIconInfo Info;
    // A cursor with a picture of its own wins over the table of names.
    if (GetIconInfo(Cursor, Info)) {
        Look.Picture = std::move(Info);
        return Look;
    }
    // Stays for a handle that has no picture and is not in the table, so an unknown cursor shows
    // as an arrow and not as blank.
    Look.Name = "default";
    for (const TStandardCursor& S : StandardCursors)
        if (S.Id == Cursor)
            Look.Name = S.Name;
    return Look;
}

GdkCursor* GdkCursorOf(const TCursorLook& Look)
{
    GdkDisplay* Display = gdk_display_get_default();
    if (Look.Picture) {
        const TCursorPicture& P = Look.Picture->Color;
        cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, P.Width, P.Height);
        // Pixels are written behind cairo's back: the flush comes before direct access, and the
        // mark as dirty after it.
        cairo_surface_flush(Surface);
        unsigned char* Rows = cairo_image_surface_get_data(Surface);
        const int Stride = cairo_image_surface_get_stride(Surface);
        for (int32_t Y = 0; Y < P.Height; ++Y)
            for (int32_t X = 0; X < P.Width; ++X) {
                // Cairo wants premultiplied alpha; the picture's is straight.
                const uint32_t C = P.Pixels[size_t(Y) * P.Width + X], A = C >> 24;
                // Adding 127 rounds to the nearest: 200 at alpha 128 gives 25727 / 255 = 100.
                // Alpha 255 keeps the value and alpha 0 gives 0.
                auto Times = [A](uint32_t V) { return (V * A + 127) / 255; };
                // Stride counts bytes and may exceed four per pixel, so the row is found on the
                // byte pointer before the cast.
                reinterpret_cast<uint32_t*>(Rows + Y * Stride)[X] =
                    A << 24 | Times(C >> 16 & 0xFF) << 16 | Times(C >> 8 & 0xFF) << 8 | Times(C & 0xFF);
            }
        cairo_surface_mark_dirty(Surface);
        GdkCursor* Cursor =
            gdk_cursor_new_from_surface(Display, Surface, double(Look.Picture->xHotspot), double(Look.Picture->yHotspot));
        cairo_surface_destroy(Surface);
        return Cursor;
    }
    if (!Look.Name)
        return gdk_cursor_new_for_display(Display, GDK_BLANK_CURSOR);
    if (GdkCursor* Named = gdk_cursor_new_from_name(Display, Look.Name))
        return Named;
    return gdk_cursor_new_for_display(Display, GDK_LEFT_PTR); // no theme: the server's own arrow
}

} // namespace gdkdesk
