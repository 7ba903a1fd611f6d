/*
 * Carries a presented frame from the core to the screen in two steps that share a TStaging.
 * StagePresentation copies the changed rectangles into the staged pixels and adds them to the
 * dirty region; PaintStaged later draws an area of those pixels onto the GDK window with cairo.
 * ShownRegion works out from the same staging which part of the window is to be seen at all.
 */
#include "platform/x11/GdkSurfaces.h"

#include <algorithm>

#include <gdk/gdk.h>

namespace gdkdesk {

namespace {

// x * a / 255, rounded, as the core blends.
uint32_t Scale(uint32_t X, uint32_t A) { return (X * A + 127) / 255; }

// Scales all four bytes, alpha included, so that the pixel stays premultiplied. With Alpha 128,
// 0xFF804020 becomes 0x80402010.
uint32_t WithConstantAlpha(uint32_t Pixel, uint32_t Alpha)
{
    uint32_t Out = 0;
    for (int32_t Shift = 0; Shift < 32; Shift += 8)
        Out |= Scale(Pixel >> Shift & 0xFF, Alpha) << Shift;
    return Out;
}

} // namespace

void StagePresentation(TStaging& S, const TPresentation& P)
{
    // After a change of size the old pixels and dirty rectangles describe another layout, so both
    // are dropped. What this presentation does not cover stays 0, fully transparent.
    if (S.Width != P.Width || S.Height != P.Height) {
        S.Width = P.Width;
        S.Height = P.Height;
        S.Pixels.assign(size_t(P.Width) * size_t(P.Height), 0);
        S.Dirty.Clear();
    }
    // Clipping to the frame keeps the row copies below inside both pixel buffers.
    const TRect Whole{0, 0, P.Width, P.Height};
    // Without per-pixel alpha the top byte carries no meaning, so it is forced to 0xFF: 0x00204060
    // is staged as 0xFF204060.
    const uint32_t Opaque = P.PerPixelAlpha ? 0 : 0xFF000000u;
    for (const TRect& Rect : P.Dirty) {
        const TRect R = wincore::IntersectRects(Rect, Whole);
        if (wincore::IsEmptyRect(R))
            continue;
        for (int32_t Y = R.Top; Y < R.Bottom; ++Y) {
            const uint32_t* From = P.Pixels + size_t(Y) * P.Width;
            uint32_t* To = S.Pixels.data() + size_t(Y) * P.Width;
            // Scaling by 255 would leave each byte as it is, so the full-alpha case skips the
            // arithmetic.
            if (P.Alpha == 255)
                std::transform(From + R.Left, From + R.Right, To + R.Left, [&](uint32_t X) { return X | Opaque; });
            else
                std::transform(From + R.Left, From + R.Right, To + R.Left,
                               [&](uint32_t X) { return WithConstantAlpha(X | Opaque, P.Alpha); });
        }
        S.Dirty.Unite(R);
    }
    // A constant alpha below 255 makes even an opaque presentation translucent once staged.
    S.PerPixelAlpha = P.PerPixelAlpha || P.Alpha != 255;
    S.Shaped = P.Shaped;
    S.Shape = P.Shape;
}

void PaintStaged(GdkWindow* Window, const TStaging& S, const cairo_region_t* Area)
{
    if (S.Pixels.empty())
        return;
    // Straight onto the window: the staged pixels are a whole frame already, and GDK's double
    // buffer would cost a server pixmap of the window's size and one more copy for each frame.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    cairo_t* Cr = gdk_cairo_create(Window);
    G_GNUC_END_IGNORE_DEPRECATIONS
    // The surface only reads the pixels: cairo asks for a mutable pointer all the same.
    cairo_surface_t* Surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(S.Pixels.data())), CAIRO_FORMAT_ARGB32, S.Width,
        S.Height, S.Width * 4);
    // SOURCE replaces the window's pixels together with their alpha; cairo's default, OVER, would
    // blend a translucent frame onto the one before.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, Surface, 0, 0);
    gdk_cairo_region(Cr, Area);
    cairo_fill(Cr);
    cairo_surface_flush(cairo_get_target(Cr)); // out to the server with the next flush
    cairo_destroy(Cr);
    // The surface borrows S.Pixels without copying, so it is released here, while the caller still
    // holds the lock that keeps the vector in place.
    cairo_surface_destroy(Surface);
}

// Right and Bottom are exclusive: {10, 20, 30, 25} becomes 20 by 5 pixels at 10,20. An empty list
// gives an empty region, not null, so a shaped window without rectangles shows nothing.
cairo_region_t* RegionOf(const std::vector<TRect>& Rects)
{
    cairo_region_t* Region = cairo_region_create();
    for (const TRect& R : Rects) {
        const cairo_rectangle_int_t C{R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top};
        cairo_region_union_rectangle(Region, &C);
    }
    return Region;
}

cairo_region_t* ShownRegion(const TStaging& S, bool Alpha)
{
    if (!S.Shaped && !Alpha)
        return nullptr;
    cairo_region_t* Region = S.Shaped ? RegionOf(S.Shape) : nullptr;
    if (Alpha) {
        cairo_region_t* Visible = cairo_region_create();
        for (int32_t Y = 0; Y < S.Height; ++Y) {
            const uint32_t* Row = S.Pixels.data() + size_t(Y) * S.Width;
            // Collects each row's runs of pixels with nonzero alpha as rectangles one pixel high.
            // Alphas 0, 128, 255, 0 give Start 1 and a width of 2. The bound is tested before
            // Row[X] is read, since a run may reach the end of the row.
            for (int32_t X = 0; X < S.Width;) {
                while (X < S.Width && !(Row[X] >> 24))
                    ++X;
                const int32_t Start = X;
                while (X < S.Width && (Row[X] >> 24))
                    ++X;
                // A row that ends in transparent pixels leaves the second loop with nothing to
                // take, and so no empty rectangle is added.
                if (X > Start) {
                    const cairo_rectangle_int_t Run{Start, Y, X - Start, 1};
                    cairo_region_union_rectangle(Visible, &Run);
                }
            }
        }
        // With a shape as well, a pixel must pass both tests. Visible is destroyed after the
        // intersection, or else handed to the caller as the result.
        if (Region) {
            cairo_region_intersect(Region, Visible);
            cairo_region_destroy(Visible);
        } else {
            Region = Visible;
        }
    }
    return Region;
}

} // namespace gdkdesk
