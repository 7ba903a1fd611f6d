#pragma once
// What a window presented, staged for the display thread: the owner copies the dirty part in
// under a short lock, the display thread paints only what is dirty, as cairo ARGB32 (the same
// bytes as the core's premultiplied BGRA).
#include <mutex>
#include <vector>

#include "platform/win/PixelRegion.h"
#include "platform/win/WindowBackend.h"

typedef struct _GdkWindow GdkWindow;
typedef struct _cairo_region cairo_region_t;

namespace gdkdesk {

struct TStaging {
    std::mutex Lock;
    std::vector<uint32_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    wincore::TPixelRegion Dirty;
    bool PerPixelAlpha = false;
    bool Shaped = false;
    std::vector<TRect> Shape;
    bool PaintQueued = false;
};

// Copies the presented dirty rectangles in, opaque unless the pixels' alpha counts, with the
// constant alpha applied. Lock held.
void StagePresentation(TStaging& Staging, const TPresentation& P);

// Display thread, Lock held: paints Area (window coordinates) of the staged pixels.
void PaintStaged(GdkWindow* Window, const TStaging& Staging, const cairo_region_t* Area);

// The region a window shows: its declared shape, and where the pixels are not fully
// transparent when nothing composites them (Alpha); nullptr for the whole window. The caller
// destroys it.
cairo_region_t* ShownRegion(const TStaging& Staging, bool Alpha);

// A cairo region of rectangles; the caller destroys it.
cairo_region_t* RegionOf(const std::vector<TRect>& Rects);

} // namespace gdkdesk
