#pragma once
// The canvas of vector controls and the paint list of a window. While a control paints, its
// canvas carries the bitmap (and usually the DC) it draws into. A paint list holds the visible
// part of every control a window paints, found front to back so that nothing hidden behind an
// opaque control is painted, and painted back to front.
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/gui/PaintListsIndex.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/win/Regions.h"

class TDIB;
class TDispMetrics;

// The painting flags of vector controls.
enum TQuickControlStyleFlag : uint32_t {
    csNoFlicker = 1u << 0,   // paint through a back buffer
    csFragmented = 1u << 1,  // paint once per rectangle of the update region
    csNoDC = 1u << 2,        // draw only into the bitmap
    csTransparent = 1u << 3, // does not cover what lies behind
    csPaintParent = 1u << 4, // windowed: paints its whole subtree into one buffer
    csNoPaint = 1u << 5,     // not painted itself (children still are)
    csPostPaint = 1u << 6,   // a second paint call after all children
    csBackground = 1u << 7,  // windowed: the window erases its background
    csDesignClick = 1u << 8,
    csSolid = 1u << 9,       // hit by the mouse
    csTouchSolid = 1u << 10, // with csSolid: a touch target
    csPreciseHitTest = 1u << 11,
    csNoScroll = 1u << 12,   // stays put when the parent scrolls its children
    csHotMargins = 1u << 13, // the outside rectangle takes in the margins
    csNoActivate = 1u << 14,
    csPaintInBackground = 1u << 15,
    csUseDCData = 1u << 16,
    csNestedPaint = 1u << 17,
};
using TQuickControlStyle = uint32_t;

constexpr uint32_t psPostPaint = 1;

// Entry flags.
constexpr uint32_t peWindowedChild = 1; // a windowed child painted by the list's owner
constexpr uint32_t peOwner = 2;
constexpr uint32_t pePostPaint = 4;
constexpr uint32_t peNoHide = 8; // hides nothing below it
constexpr uint32_t pePostPaintEntry = peOwner | pePostPaint | peNoHide;

struct TQuickPaintEntry {
    TControl* Control = nullptr;
    TPoint P;               // the control's origin in the owner's coordinates
    TRect R;                // bounding box of the visible part
    HRGN Rgn = nullptr;     // the visible part when it is not the rectangle; owned
    uint32_t Flags = 0;
};

// What an invalidation of a control leaves to repaint.
struct TInvalidateMerge {
    enum TKind : uint8_t { imNothing, imRect, imRegion };
    TKind Kind = imNothing;
    HRGN Rgn = nullptr; // imRegion: R within the entry's region, the caller's
};

class TQuickPaintList {
public:
    TQuickPaintList() = default;
    ~TQuickPaintList() { Reset(); }
    TQuickPaintList(const TQuickPaintList&) = delete;
    TQuickPaintList& operator=(const TQuickPaintList&) = delete;

    // Deletes every entry's region and the base clip region, and empties the list.
    void Reset();
    // R: the control's outside rectangle moved by P and clipped, in the owner's coordinates;
    // Rgn: what is still visible, less the control's opaque part afterwards; TempRgn: scratch.
    void AddControl(TControl& Control, TPoint P, const TRect& R, HRGN Rgn, HRGN TempRgn, uint32_t Flags);
    // Clips R (owner's coordinates) to the control's entry.
    TInvalidateMerge MergeInvalidateRect(TControl& Control, TRect& R) const;
    // The indices of the entries whose visible part may meet R, in painting order (back to front).
    void EntriesMeeting(const TRect& R, std::vector<uint32_t>& Found) const { FIndex.Meeting(Entries, R, Found); }

    // Changed only through AddControl and Reset, which keep the index in step.
    std::vector<TQuickPaintEntry> Entries;
    uint16_t Valid = 0;
    uint16_t LockRefCount = 0;
    HRGN BaseClipRgn = nullptr;
    // Memory for the order of a paint's entries, kept from paint to paint.
    std::vector<uint32_t> SpareOrder;

private:
    mutable TPaintListIndex FIndex;
};

class TQuickControlCanvasEx final : public TControlCanvas {
public:
    explicit TQuickControlCanvasEx(TControl& AControl);
    ~TQuickControlCanvasEx() override;

    // Made on first request.
    TQuickPaintList& PaintList();
    bool HasPaintList() const { return FPaintList != nullptr; }

    TDIB* FDIB = nullptr; // set only while painting
    TQuickControlStyle QuickControlStyle = 0;
    TDispMetrics* DispMetrics;
    uint32_t PaintState = 0;

private:
    std::unique_ptr<TQuickPaintList> FPaintList;
};

// The vector canvas of a control, nullptr for any other.
TQuickControlCanvasEx* QuickCanvasOf(const TControl& Control);

// Gives back the system objects of the canvas's font, pen and brush, for a control that draws
// only into its bitmap. Canvases here hold none (a fill makes its brush for the call), so
// there is nothing to give back.
inline void FreeCanvasTools(TCanvas&) {}
