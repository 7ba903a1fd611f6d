/*
 * Implements the shared behaviour of windowless and windowed VCL controls that are painted through
 * a paint host and its paint list instead of each for itself. A change of style, bounds, z-order
 * or opacity updates the VCL flags and the canvas's copy of the style, then drops the paint list
 * it affects and asks for a redraw, which reaches either the parent's host or the control's own
 * window. Two file-wide pointers remember who owns the next context menu and who tracks the mouse,
 * so destructors have to clear them. Fades to and from the disabled look run on a shared clock and
 * end in SetControlPaintAlpha. The free functions at the end do the same jobs on a plain TControl,
 * finding out by dynamic_cast what it can do.
 */
#include "Units/gui/QuickControls.h"

#include <climits>
#include <cmath>

#include "Units/base/Rounding.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/FormBase.h"
#include "platform/vcl/Screen.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Focus.h"
#include "platform/win/Hooks.h"
#include "Units/gui/DIBRegions.h"
#include "platform/win/Touch.h"

// The defaults answer false, so callers can call through these pointers without a null check
// before popup menus have installed anything.
bool (*IsPopupMenuOpen)() = [] { return false; };
bool (*CloseClickAnyOutsidePopupMenu)() = [] { return false; };
bool (*IsInPopupMenuWindow)(HWND Wnd) = [](HWND) { return false; };

namespace {

// Means "the whole control" to the invalidation routines. The low edges are -INT_MAX, not INT_MIN,
// so that negating an edge cannot overflow.
constexpr TRect QuickEverything{-INT_MAX, -INT_MAX, INT_MAX, INT_MAX};
// The control that got the last right button down owns the next context menu.
TControl* QuickContextMenuOwner = nullptr;
// The control that tracks the mouse through SetQuickCapture.
TControl* QuickMouseTracker = nullptr;

// The VCL style follows the quick one: transparent or opaque.
void QuickApplyTransparency(TControl& Control, TQuickControlStyle Style)
{
    // The two VCL flags are kept as opposites: setting one takes the other off, so a control is
    // never both opaque and transparent here.
    if (Style & csTransparent)
        Control.ControlStyle = (Control.ControlStyle | csQuickTransparent) & ~TControlStyle(csOpaque);
    else
        Control.ControlStyle = (Control.ControlStyle | csOpaque) & ~TControlStyle(csQuickTransparent);
}

// The canvas holds its own copy of the style, so the copy has to be renewed with each change. The
// paint list is dropped last, once both the VCL flags and the copy are up to date.
void QuickStyleChanged(TControl& Control, TQuickControlStyle Style)
{
    QuickApplyTransparency(Control, Style);
    if (TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control))
        Canvas->QuickControlStyle = Style;
    InvalidatePaintList(Control);
}

// True while properties come from a form stream. Font changes in that time are not the user's and
// must not alter ParentFont.
bool QuickBeingRead(const TControl& Control) { return Control.ComponentState() & (csReading | csLoading); }

// Made once, nameless so that it waits to import the VCL font; a change of its own makes the
// control stop following the parent's font.
TQuickFont& QuickFontOn(TControl& Control, std::unique_ptr<TQuickFont>& Font)
{
    if (Font)
        return *Font;
    Font = std::make_unique<TQuickFont>(&Control);
    // Set only after the font is made, so that making it raises no change. The captured reference
    // stays valid because the control owns the font through the unique_ptr passed in.
    Font->OnChange = [&Control](TQuickFont&) {
        if (!QuickBeingRead(Control))
            Control.SetParentFont(false);
        Control.Perform(CM_FONTCHANGED);
    };
    return *Font;
}

// Gives null when the parent is no TQuickWinControl or has not made a font yet; asking does not
// create one.
TQuickFont* QuickParentFont(const TControl& Control)
{
    auto* Parent = dynamic_cast<TQuickWinControl*>(Control.Parent());
    return Parent ? Parent->QuickFontIfAny() : nullptr;
}

// Copies the parent's font only if this control follows it, is not being read, and both fonts
// already exist. A font made later starts from the VCL font instead.
void QuickParentFontChanged(TControl& Control, TQuickFont* Font)
{
    TQuickFont* ParentFont = QuickParentFont(Control);
    if (!Control.ParentFont() || QuickBeingRead(Control) || !Font || !ParentFont)
        return;
    Font->Assign(*ParentFont);
    // If the Assign raises OnChange, the handler set in QuickFontOn turns ParentFont off. This
    // puts it back, or the control would stop following after the first change.
    Control.SetParentFont(true);
}

void QuickFontLoaded(TControl& Control, TQuickFont* Font)
{
    if (!Font)
        return;
    // QuickParentFontChanged ignores changes during reading, so a follower catches up now by
    // getting the message again. A control with its own font takes in the VCL font that was just
    // read.
    if (Control.ParentFont())
        Control.Perform(CM_PARENTFONTCHANGED);
    else
        Font->LoadedImport(&Control.Font());
}

void QuickScaleFont(const TControl& Control, TQuickFont* Font, int32_t M, int32_t D)
{
    // A font that follows the parent gets its size from there and would be scaled twice here. An
    // own font of height 12 with M = 144 and D = 96 becomes 18.
    if (Font && !Control.ParentFont())
        Font->SetHeight(Font->Height() * float(M) / float(D));
}

} // namespace

// The clock holds a raw pointer to this object, so it must be disconnected before the memory goes.
// The control is already partly destroyed at this point, and nothing of it is touched.
TShowDisabledFade::~TShowDisabledFade() { DisconnectSharedAnimTimer({&TShowDisabledFade::Tick, this}); }

// Through the control's own step, so that controls whose colours follow the fade hear each tick.
void TShowDisabledFade::Tick(void* Self)
{
    TShowDisabledFade& Fade = *static_cast<TShowDisabledFade*>(Self);
    if (auto* Windowed = dynamic_cast<TQuickCustomControl*>(&Fade.FControl))
        Windowed->AnimateShowDisabled();
    else if (auto* Windowless = dynamic_cast<TQuickGraphicControl*>(&Fade.FControl))
        Windowless->AnimateShowDisabled();
    else
        Fade.Animate();
}

void TShowDisabledFade::ApplyAlpha()
{
    // Maps the size of the step, without its sign, to an alpha: 0 gives 256, 0.5 gives 178 and 1
    // gives 100, which is ShowDisabledAlpha. The sign only tells the direction of the fade.
    SetControlPaintAlpha(FControl, 256 - int32_t(Round(std::fabs(FStep) * 156.0)));
}

void TShowDisabledFade::Connect()
{
    if (!ConnectSharedAnimTimer({&TShowDisabledFade::Tick, this}, true)) {
        FStep = FStep < 0 ? 0.0f : 1.0f; // no clock: the end state at once
        ApplyAlpha();
    }
}

void TShowDisabledFade::Set(bool Value, bool OffScreen)
{
    // ShowDisabled is true only for a step above 0, so asking for "enabled" during a fade in
    // changes nothing and the fade runs on.
    if (Value == ShowDisabled())
        return;
    if (OffScreen) {
        // Nobody sees a fade off screen, so the step jumps to its end and a running fade is taken
        // off the clock.
        FStep = Value ? 1.0f : 0.0f;
        ApplyAlpha();
        DisconnectSharedAnimTimer({&TShowDisabledFade::Tick, this});
        return;
    }
    // Only the sign turns, so a fade reversed halfway goes on from the alpha it has. At -0.4 the
    // alpha is 194; set to disabled, the step becomes 0.4 with the same 194 and then climbs to 1.
    FStep = Value ? std::fabs(FStep) : -std::fabs(FStep);
    Connect();
}

void TShowDisabledFade::AnimateToVisible()
{
    // The size goes beyond 1 to start darker than the disabled look: 1.609375 * 156 rounds to 251,
    // which gives an alpha of 5. As the step is negative, Animate takes it to 0 and so to full
    // alpha.
    FStep = -1.0f - 156.0f / 256.0f;
    Connect();
}

// Each tick shrinks the distance to the goal by a fixed factor, so the fade starts fast and ends
// slowly. The factor depends on the clock's step, which keeps the duration the same at any tick
// rate.
void TShowDisabledFade::Animate()
{
    // At least 1 ms, so that the divisions below never divide by zero.
    const double Step_MS = std::max(GetSharedAnimStep_MS(), 1);
    const double L = std::log(0.01);
    bool Done = false;
    if (FStep >= 0) {
        // The distance to 1 falls to one hundredth in 600 ms. With 10 ms ticks that is 60 ticks,
        // each multiplying the distance by exp(ln 0.01 / 60), about 0.926.
        FStep = float((FStep - 1) * std::exp(L / (600.0 / Step_MS)) + 1);
        // The limit is 1 - 1/156, where less than one alpha level is left. The curve itself never
        // reaches 1, so without this snap the timer would stay connected.
        if (FStep >= 0.99358974f) {
            FStep = 1;
            Done = true;
        }
    } else {
        // Fading in takes half the time: the distance to 0 falls to one hundredth in 300 ms. The
        // snap at -1/156 mirrors the one above.
        FStep = float(FStep * std::exp(L / (300.0 / Step_MS)));
        if (FStep >= -0.0064102564f) {
            FStep = 0;
            Done = true;
        }
    }
    if (Done)
        DisconnectSharedAnimTimer({&TShowDisabledFade::Tick, this});
    ApplyAlpha();
}

// Windowless controls.

TQuickGraphicControl::TQuickGraphicControl(TComponent* AOwner) : TControl(AOwner)
{
    ControlStyle |= csOpaque;
    FCanvas = new TQuickControlCanvasEx(*this);
    // The style's default is set by its member initializer before this body runs, so the canvas
    // starts with the same bits.
    QuickCanvas().QuickControlStyle = FQuickControlStyle;
}

TQuickGraphicControl::~TQuickGraphicControl()
{
    // Both pointers outlive the control. Left set, they would dangle, and a new control at the
    // same address could be taken for the old one.
    if (QuickContextMenuOwner == this)
        QuickContextMenuOwner = nullptr;
    if (QuickMouseTracker == this)
        QuickMouseTracker = nullptr;
    delete FCanvas;
    // The field belongs to the base class, whose destructor runs after this one, so it must not
    // keep the deleted canvas.
    FCanvas = nullptr;
}

void TQuickGraphicControl::SetQuickControlStyle(TQuickControlStyle Value)
{
    FQuickControlStyle = Value;
    QuickStyleChanged(*this, Value);
}

void TQuickGraphicControl::SetStyleBit(TQuickControlStyle Bit, bool On)
{
    SetQuickControlStyle(On ? FQuickControlStyle | Bit : FQuickControlStyle & ~Bit);
}

void TQuickGraphicControl::SetSolid(bool Value)
{
    SetStyleBit(csSolid, Value);
    // A control the mouse passes through also gives up the standard VCL mouse events;
    // csNoStdEvents has to stay the opposite of csSolid.
    if (Value)
        ControlStyle &= ~TControlStyle(csNoStdEvents);
    else
        ControlStyle |= csNoStdEvents;
}

void TQuickGraphicControl::SetHotMargins(bool Value)
{
    SetStyleBit(csHotMargins, Value);
    // The style bit decides whether the margins count, so the rectangle has to be worked out again
    // at once.
    UpdateOutsideRect();
}

void TQuickGraphicControl::SetShowDisabled(bool Value) { FFade.Set(Value, IsOffScreen(*this)); }

TQuickFont& TQuickGraphicControl::QuickFont() { return QuickFontOn(*this, FQuickFont); }

void TQuickGraphicControl::Loaded()
{
    // The base goes first because VCL's Loaded clears csLoading; while that is set, the catch-up
    // message in QuickFontLoaded would be ignored.
    TControl::Loaded();
    QuickFontLoaded(*this, FQuickFont.get());
}

void TQuickGraphicControl::ChangeScale(int32_t M, int32_t D)
{
    // The base's resize recomputes the outside rectangle from unscaled margins: keep how far
    // it reaches beyond the bounds and scale that instead.
    const TRect Beyond{-FHotRect.Left, -FHotRect.Top, FHotRect.Right - Width(), FHotRect.Bottom - Height()};
    TControl::ChangeScale(M, D);
    // Width and Height are the scaled ones by now. A control 100 wide with 4 beyond its right
    // edge, scaled by 144 / 96, gets 150 + 6 = 156 as its right edge.
    FHotRect = {-ScaleLength(Beyond.Left, M, D), -ScaleLength(Beyond.Top, M, D),
                Width() + ScaleLength(Beyond.Right, M, D), Height() + ScaleLength(Beyond.Bottom, M, D)};
    QuickScaleFont(*this, FQuickFont.get(), M, D);
}

void TQuickGraphicControl::SetQuickFont(const TQuickFont& Value)
{
    QuickFont().Assign(Value);
    Invalidate();
}

void TQuickGraphicControl::UpdateOutsideRect()
{
    // The rectangle is in the control's own coordinates, so margins make Left and Top negative.
    // With margins of 3 a 20 x 10 control gets {-3, -3, 23, 13}. GetClientRect returns this
    // rectangle too.
    if (FQuickControlStyle & csHotMargins)
        FHotRect = {-Margins().Left(), -Margins().Top(), Width() + Margins().Right(), Height() + Margins().Bottom()};
    else
        FHotRect = {0, 0, Width(), Height()};
}

void TQuickGraphicControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height())
        return;
    // The base redraws the old and new areas around the move.
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Has to follow the base call, since it reads the new Width and Height. The redraw at the end
    // then covers the new outside rectangle, margins included.
    UpdateOutsideRect();
    InvalidateParentPaintList(*this);
    RedrawControlArea(*this);
}

void TQuickGraphicControl::SetZOrder(bool TopMost)
{
    TControl::SetZOrder(TopMost);
    InvalidateParentPaintList(*this);
}

void TQuickGraphicControl::InvalidateControl(bool IsVisible, bool)
{
    if (IsVisible)
        RedrawControlArea(*this);
}

void TQuickGraphicControl::Invalidate() { InvalidateRect(QuickEverything); }

void TQuickGraphicControl::InvalidateRect(TRect R)
{
    // Clipping comes before the move into the parent's coordinates: QuickEverything has edges at
    // INT_MAX, and adding Left or Top to them would overflow.
    R = Intersection(R, FHotRect);
    if (IsEmpty(R) || !Parent())
        return;
    InvalidateChildRect(*Parent(), *this, MovedRect(R, Left(), Top()));
}

void TQuickGraphicControl::Scroll(int32_t X, int32_t Y, TQuickScrollFlags Flags)
{
    if (Parent() && Visible())
        ScrollPaintArea(*this, FHotRect, X, Y, Flags);
}

void TQuickGraphicControl::SetPaintDIB(TDIB& DIB, int32_t X, int32_t Y)
{
    HDC DC = DIB.GetCanvas().Handle;
    TPoint Old;
    // With the window origin at (-X, -Y), logical 0 falls on device X, so the control can paint
    // from its own (0, 0) and land at (X, Y). The DIB's origin moves along, and both are put back
    // after painting, because the caller goes on using them.
    SetWindowOrgEx(DC, -X, -Y, &Old);
    DIB.MoveOrg(X, Y, 1);
    TWMPaintEx Message{DC, &DIB, 0};
    PaintQuickGraphicControl(*this, Message);
    DIB.MoveOrg(-X, -Y, 1);
    SetWindowOrgEx(DC, Old.X, Old.Y, nullptr);
}

void TQuickGraphicControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT: PaintQuickGraphicControl(*this, TWMPaintEx::From(Message)); return;
    // A result of 0 makes the VCL look past this control, so the mouse reaches whatever lies below
    // it.
    case CM_HITTEST: Message.Result = (FQuickControlStyle & csSolid) ? 1 : 0; return;
    case CM_DESIGNHITTEST:
        // In the designer only the part below the top quarter takes clicks: at a height of 40, Y
        // has to be above 10. The top strip stays free for selecting and dragging the control.
        Message.Result = (FQuickControlStyle & csDesignClick) && PointFromLParam(Message.LParam).Y > Height() / 4;
        return;
    case WM_RBUTTONDOWN:
        // A right click that Windows made from touch does not take ownership when the control
        // handles touch itself, so the WM_CONTEXTMENU after it is swallowed below.
        if (!((ControlStyle & csTouch) && IsTouchMessage(GetMessageExtraInfo())))
            QuickContextMenuOwner = this;
        TControl::WndProc(Message);
        return;
    case WM_CONTEXTMENU:
        if (QuickContextMenuOwner == this)
            TControl::WndProc(Message);
        else
            Message.Result = 1;
        return;
    case WM_WINDOWPOSCHANGED:
        TControl::WndProc(Message);
        UpdateOutsideRect();
        return;
    case CM_CURSORCHANGED: {
        // Shown at once when the cursor is over this control (or it has the mouse), without
        // waiting for the next mouse move.
        TControl* Capture = GetCaptureControl();
        TPoint At;
        // Capture comes first: while another control has it, that one decides the cursor, even if
        // the pointer is over this control.
        if (Capture == this || (!Capture && GetCursorPos(At) && FindDragTarget(At, false) == this))
            ::SetCursor(Screen->Cursors(Cursor()));
        TControl::WndProc(Message);
        return;
    }
    case CM_PARENTFONTCHANGED:
        TControl::WndProc(Message);
        QuickParentFontChanged(*this, FQuickFont.get());
        return;
    case CM_PARENTTABLETOPTIONSCHANGED:
        TControl::WndProc(Message);
        // The base has just copied the parent's tablet options, so the test has to come after it.
        // With flick fallback keys on, interactive gestures are turned off and not passed to the
        // parent either.
        if (Touch.TabletOptions & toFlickFallbackKeys) {
            Touch.InteractiveGestures = 0;
            Touch.InteractiveGestureOptions &= ~TInteractiveGestureOptions(igoParentPassthrough);
        }
        return;
    default: TControl::WndProc(Message);
    }
}

// Windowed controls without a canvas.

TQuickWinControl::TQuickWinControl(TComponent* AOwner) : TWinControl(AOwner) { ControlStyle |= csOpaque; }

TQuickWinControl::~TQuickWinControl()
{
    if (QuickContextMenuOwner == this)
        QuickContextMenuOwner = nullptr;
    if (QuickMouseTracker == this)
        QuickMouseTracker = nullptr;
}

// The VCL flags and the window style follow the new bits. TQuickCustomControl extends this with
// the canvas's copy and the paint list.
void TQuickWinControl::SetQuickControlStyle(TQuickControlStyle Value)
{
    FQuickControlStyle = Value;
    QuickApplyTransparency(*this, Value);
    UpdateClipChildren();
}

void TQuickWinControl::SetStyleBit(TQuickControlStyle Bit, bool On)
{
    SetQuickControlStyle(On ? FQuickControlStyle | Bit : FQuickControlStyle & ~Bit);
}

void TQuickWinControl::ForceTransparent(bool MakeSolid)
{
    // Both branches set csTransparent; only csSolid, which hit testing reads, differs.
    SetQuickControlStyle(MakeSolid ? FQuickControlStyle | csSolid | csTransparent
                                   : (FQuickControlStyle & ~TQuickControlStyle(csSolid)) | csTransparent);
    Invalidate();
}

uint32_t TQuickWinControl::ColorA() const
{
    // ColorToRGB first turns system colours into real ones. A TColor keeps red in the low byte and
    // a pixel colour keeps blue there, so the two swap: 0x00332211 becomes 0xFF112233.
    const uint32_t C = uint32_t(ColorToRGB(Color()));
    return 0xFF000000u | (C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF);
}

void TQuickWinControl::SetColorA(uint32_t Value)
{
    // The reverse swap; the alpha byte is dropped, so 0x80112233 is stored as 0x00332211.
    SetColor(TColor((Value & 0xFF) << 16 | (Value & 0xFF00) | (Value >> 16 & 0xFF)));
}

TQuickFont& TQuickWinControl::QuickFont() { return QuickFontOn(*this, FQuickFont); }

void TQuickWinControl::Loaded()
{
    TWinControl::Loaded();
    QuickFontLoaded(*this, FQuickFont.get());
}

void TQuickWinControl::ChangeScale(int32_t M, int32_t D)
{
    TWinControl::ChangeScale(M, D);
    QuickScaleFont(*this, FQuickFont.get(), M, D);
}

void TQuickWinControl::SetQuickFont(const TQuickFont& Value)
{
    QuickFont().Assign(Value);
    Invalidate();
}

void TQuickWinControl::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // With a class cursor Windows would put that one back on each mouse move, over the cursor the
    // control sets.
    Params.ClassCursor = 0;
}

void TQuickWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    TWinControl::CreateWindowHandle(Params);
    // Style changes made before there was a handle had no effect on the window, so they are
    // applied now, and again each time the window is recreated.
    UpdateClipChildren();
}

void TQuickWinControl::UpdateClipChildren()
{
    if (!HandleAllocated())
        return;
    const LONG_PTR Style = GetWindowLongPtr(Handle(), GWL_STYLE);
    // WS_CLIPCHILDREN keeps a window from painting under its child windows. With csPaintParent
    // that area has to be painted, so the flag comes off.
    const LONG_PTR Wanted = (FQuickControlStyle & csPaintParent) ? Style & ~LONG_PTR(WS_CLIPCHILDREN)
                                                                  : Style | LONG_PTR(WS_CLIPCHILDREN);
    if (Wanted != Style)
        SetWindowLongPtr(Handle(), GWL_STYLE, Wanted);
    // Without this registration Windows sends the window no WM_TOUCHHITTESTING. Containers need it
    // for their windowless children, the others only when they are touch targets themselves.
    if ((ControlStyle & csAcceptsControls) || (FQuickControlStyle & csTouchSolid))
        RegisterTouchHitTestingWindow(Handle(), TOUCH_HIT_TESTING_CLIENT);
}

void TQuickWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height())
        return;
    if (!HandleAllocated()) {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // Asks for the old area while the bounds are still the old ones; after the base call that
    // place could no longer be worked out.
    if (Visible())
        RedrawControlArea(*this);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    InvalidatePaintList(*this);
    TRect Outside;
    GetRect_Outside(Outside);
    // An opaque control that paints nothing outside its bounds needs no extra redraw at its new
    // place. A transparent one, or one with a larger outside rectangle, does, because what lies
    // behind or around it changes too.
    const bool CoversItself = (ControlStyle & csOpaque) && Outside == TRect{0, 0, Width(), Height()};
    if (Visible() && !CoversItself)
        RedrawControlArea(*this);
}

void TQuickWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    TControl& Host = *GetPaintHost(*this, nullptr);
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Host);
    // Holds the host's paint list while the base moves the children one by one. It is a count, so
    // nested alignments under the same host can overlap as long as each raise is matched by a
    // lowering. The list is dropped once at the end.
    if (Canvas)
        ++Canvas->PaintList().LockRefCount;
    TWinControl::AlignControls(AControl, Rect);
    if (Canvas)
        --Canvas->PaintList().LockRefCount;
    InvalidatePaintList(*this);
}

void TQuickWinControl::SetZOrder(bool TopMost)
{
    TWinControl::SetZOrder(TopMost);
    InvalidatePaintList(*this);
}

void TQuickWinControl::Invalidate() { InvalidateRect(QuickEverything); }

void TQuickWinControl::InvalidateRect(TRect R)
{
    if (!HandleAllocated() || !ClipToOutsideRect(*this, R))
        return;
    // A window painted by another control's host is invalidated through its parent, in the
    // parent's coordinates. Otherwise the window paints itself and gets the rectangle directly.
    if (IsQuickPaintedWindow(*this) && Parent() && GetPaintHost(*this, nullptr) != this)
        InvalidateChildRect(*Parent(), *this, MovedRect(R, Left(), Top()));
    else
        RedrawWindow(Handle(), &R, nullptr, RDW_INVALIDATE);
}

// Goes straight to the host's window instead of up through the parents. The control's own paint
// list may first reduce the rectangle to nothing or to a region; failing that, the plain rectangle
// is used.
void TQuickWinControl::InvalidateRect_Self(TRect R)
{
    if (!HandleAllocated())
        return;
    TPoint Offset{};
    TWinControl* Host = GetPaintHost(*this, &Offset);
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(*this);
    if (Canvas && Canvas->HasPaintList() && IsPaintListUsable(*Host)) {
        TInvalidateMerge Merge = Canvas->PaintList().MergeInvalidateRect(*this, R);
        if (Merge.Kind == TInvalidateMerge::imNothing)
            return;
        if (Merge.Kind == TInvalidateMerge::imRegion) {
            // The region comes in this control's coordinates and the host needs its own.
            // RedrawWindow does not take the region over, so it is deleted here.
            OffsetRgn(Merge.Rgn, Offset.X, Offset.Y);
            RedrawWindow(Host->Handle(), nullptr, Merge.Rgn, RDW_INVALIDATE | RDW_NOCHILDREN);
            DeleteObject(Merge.Rgn);
            return;
        }
    }
    R = MovedRect(R, Offset.X, Offset.Y);
    RedrawWindow(Host->Handle(), &R, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
}

void TQuickWinControl::Invalidate_Self() { InvalidateRect_Self(QuickEverything); }

void TQuickWinControl::Update()
{
    // Pending paint belongs to the host's window, so updating this one alone would not bring it to
    // the screen.
    TControl* Host = GetPaintHost(*this, nullptr);
    if (Host != this)
        Host->Update();
    else
        TWinControl::Update();
}

TRect TQuickWinControl::GetChildrenBounds(int32_t Mode)
{
    // In mode 1 Right and Bottom start at 0 and never go below it, while Left and Top come from
    // the children alone. A child at {-50, -50, -10, -10} gives {-50, -50, 0, 0}. If no child
    // counts, Left and Top stay at INT_MAX.
    const int32_t E = Mode == 1 ? 0 : -INT_MAX;
    TRect R{INT_MAX, INT_MAX, E, E};
    for (int32_t I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (!C->Visible() || (GetQuickControlStyle(*C) & csNoScroll) ||
            (dynamic_cast<TQuickWinControl*>(C) && static_cast<TQuickWinControl*>(C)->NoScroll()))
            continue;
        TRect B = C->BoundsRect();
        if (C->AlignWithMargins())
            B = {B.Left - C->Margins().Left(), B.Top - C->Margins().Top(), B.Right + C->Margins().Right(),
                 B.Bottom + C->Margins().Bottom()};
        R = {std::min(R.Left, B.Left), std::min(R.Top, B.Top), std::max(R.Right, B.Right),
             std::max(R.Bottom, B.Bottom)};
    }
    return R;
}

void TQuickWinControl::SetZOrderNextTo(TWinControl& Sibling, bool After)
{
    TWinControl* P = Parent();
    if (!P || Sibling.Parent() != P || &Sibling == this)
        return;
    // The sibling's place among the windowed siblings once this one is out of the list.
    int32_t Place = 0;
    // Windowless children and this control itself are not counted. With windows A, B and C, moving
    // A after C counts only B, so Place is 1 and A goes to 2, the end of the list B, C.
    for (int32_t I = 0; I < P->ControlCount(); ++I) {
        TControl* C = P->Controls(I);
        if (C == &Sibling)
            break;
        if (dynamic_cast<TWinControl*>(C) && C != this)
            ++Place;
    }
    P->SetChildOrder(*this, After ? Place + 1 : Place);
    InvalidatePaintList(*this);
}

void TQuickWinControl::RemoveFocus()
{
    if (!Focused())
        return;
    // Clearing the active control may already move the focus, so it is checked again before the
    // form's window gets it. Without a parent form the focus is simply given up.
    if (TCustomFormBase* Form = GetParentForm(this)) {
        Form->SetActiveControl(nullptr);
        // The form itself keeps the keys, as a form without an active control does.
        if (Focused())
            ::SetFocus(Form->Handle());
    } else {
        ::SetFocus(nullptr);
    }
}

void TQuickWinControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // Result 1 tells Windows that the background is done. Erasing first and painting over it
        // would flicker, so only csBackground lets it through.
        if (FQuickControlStyle & csBackground)
            TWinControl::WndProc(Message);
        else
            Message.Result = 1;
        return;
    case CM_VISIBLECHANGED:
        TWinControl::WndProc(Message);
        InvalidatePaintList(*this);
        RedrawControlArea(*this);
        return;
    case CM_CONTROLCHANGE: {
        auto* Child = reinterpret_cast<TControl*>(Message.WParam);
        // LParam is set when a child is being added. The child and its subtree take over this
        // control's display metrics, except for forms, which keep their own. The paint list is
        // dropped on removal as well.
        if (Message.LParam && Child) {
            if (!dynamic_cast<TCustomFormBase*>(Child))
                SetDispMetricsTree(*Child, GetDispMetrics(*this));
            RedrawControlArea(*Child);
        }
        InvalidatePaintList(*this);
        TWinControl::WndProc(Message);
        return;
    }
    case CM_PARENTFONTCHANGED:
        TWinControl::WndProc(Message);
        QuickParentFontChanged(*this, FQuickFont.get());
        return;
    case WM_CAPTURECHANGED:
        // Ends a press when the capture goes, with a left button up at (-1, -1), outside the
        // control, so that it does not count as a click. A control that is still QuickMouseTracker
        // is left alone.
        if (QuickMouseTracker != this)
            MouseUp(TMouseButton::mbLeft, 0, -1, -1);
        TWinControl::WndProc(Message);
        return;
    case WM_GESTURENOTIFY:
        // The order matters, because the last call may close the menu: it is made only if a menu
        // is open and this window is not part of it. If the menu stays open, all gestures on this
        // window are blocked, and the base is skipped so that it cannot set its own configuration.
        if (IsPopupMenuOpen() && !IsInPopupMenuWindow(Handle()) && !CloseClickAnyOutsidePopupMenu()) {
            TGestureConfig Block{0, 0, 1};
            SetGestureConfig(Handle(), 0, 1, &Block, sizeof(TGestureConfig));
            return;
        }
        TWinControl::WndProc(Message);
        return;
    case WM_TOUCH:
        // The engine sees the touch before the VCL does; before start-up there is no engine and
        // the base handles it alone.
        if (TouchEngine)
            TouchEngine->WMTouch(*this, Message);
        TWinControl::WndProc(Message);
        return;
    case CM_PARENTTABLETOPTIONSCHANGED:
        TWinControl::WndProc(Message);
        if (Touch.TabletOptions & toFlickFallbackKeys) {
            Touch.InteractiveGestures = 0;
            Touch.InteractiveGestureOptions &= ~TInteractiveGestureOptions(igoParentPassthrough);
        }
        return;
    default: TWinControl::WndProc(Message);
    }
}

// Windowed controls with a canvas.

TQuickCustomControl::TQuickCustomControl(TComponent* AOwner) : TQuickWinControl(AOwner)
{
    FCanvas = new TQuickControlCanvasEx(*this);
    // The base constructor cannot reach this class's override or its canvas, so the starting style
    // is copied here.
    QuickCanvas().QuickControlStyle = QuickControlStyle();
}

TQuickCustomControl::~TQuickCustomControl()
{
    delete FCanvas;
    FCanvas = nullptr;
}

void TQuickCustomControl::SetQuickControlStyle(TQuickControlStyle Value)
{
    TQuickWinControl::SetQuickControlStyle(Value);
    // Runs after the inherited call, so the VCL flags, the window style and the canvas agree
    // before the paint list is dropped.
    QuickCanvas().QuickControlStyle = Value;
    InvalidatePaintList(*this);
}

void TQuickCustomControl::SetShowDisabled(bool Value) { FFade.Set(Value, IsOffScreen(*this)); }

void TQuickCustomControl::EvaluateTouchTargets(const TTouchHitTestingInput& Input,
                                               TTouchHitTestingProximityEvaluation& Best)
{
    for (int32_t I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        // Windowed children are left out, as they have windows of their own to be tested. The
        // rectangles are made in screen coordinates.
        if (dynamic_cast<TWinControl*>(C) || !IsTouchTarget(*C))
            continue;
        const TPoint O = C->ClientToScreen({0, 0});
        TTouchHitTestingProximityEvaluation E;
        // On equal scores the later child wins, which is the one lying on top.
        if (EvaluateProximityToRect({O.X, O.Y, O.X + C->Width(), O.Y + C->Height()}, Input, E) &&
            E.score <= Best.score)
            Best = E;
    }
}

void TQuickCustomControl::PaintWindow(HDC DC)
{
    if (QuickControlStyle() & csNoPaint)
        return;
    // The DC is the caller's and good only for this call, so the canvas lets go of it right after
    // painting.
    FCanvas->Handle = DC;
    Paint();
    FCanvas->Handle = nullptr;
}

void TQuickCustomControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_PAINT: {
        TWMPaintEx Paint = TWMPaintEx::From(Message);
        PaintQuickWindow(*this, Paint);
        return;
    }
    // HTTRANSPARENT makes Windows offer the mouse to the windows of the same thread below this
    // one.
    case WM_NCHITTEST: Message.Result = (QuickControlStyle() & csSolid) ? HTCLIENT : HTTRANSPARENT; return;
    case WM_TOUCHHITTESTING: {
        const auto& Input = *reinterpret_cast<const TTouchHitTestingInput*>(Message.LParam);
        TTouchHitTestingProximityEvaluation Best;
        // The control's own area is tried first. As children replace Best on an equal score, a
        // touch target inside the control beats the control itself.
        if ((QuickControlStyle() & csSolid) && (QuickControlStyle() & csTouchSolid)) {
            const TPoint O = ClientToScreen({0, 0});
            EvaluateProximityToRect({O.X, O.Y, O.X + ClientWidth(), O.Y + ClientHeight()}, Input, Best);
        }
        EvaluateTouchTargets(Input, Best);
        Message.Result = PackTouchHitTestingProximityEvaluation(Input, Best);
        return;
    }
    default: TQuickWinControl::WndProc(Message);
    }
}

// Dropped files.

void TExtraQuickCustomControl::SetOnDropFiles(TOnDropFilesEvent Value)
{
    FOnDropFiles = std::move(Value);
    // Without a window the handler is only stored, and CreateWindowHandle registers it later. An
    // empty handler turns dropping off again.
    if (HandleAllocated())
        DragAcceptFiles(Handle(), bool(FOnDropFiles));
}

void TExtraQuickCustomControl::CreateWindowHandle(const TCreateParams& Params)
{
    TQuickCustomControl::CreateWindowHandle(Params);
    if (FOnDropFiles)
        DragAcceptFiles(Handle(), true);
}

void TExtraQuickCustomControl::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_DROPFILES) {
        TQuickCustomControl::WndProc(Message);
        return;
    }
    auto Drop = reinterpret_cast<HDROP>(Message.WParam);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT Count = DragQueryFileW(Drop, 0xFFFFFFFF, nullptr, 0);
    if (Count > 0 && FOnDropFiles) {
        // Each name whole, in UTF-16: non-ASCII names and long paths arrive as they are.
        TStringList Files;
        for (UINT I = 0; I < Count; ++I) {
            // Called without a buffer, it returns the length without the terminator. "a.txt" gives
            // 5, and the next call passes 6, for which the string's own terminator has room.
            std::u16string Name(DragQueryFileW(Drop, I, nullptr, 0), u'\0');
            DragQueryFileW(Drop, I, Name.data(), UINT(Name.size() + 1));
            Files.Add(Name);
        }
        TPoint At;
        DragQueryPoint(Drop, At);
        FOnDropFiles(*this, Files, At);
    }
    // Frees the memory Windows allocated for the drop, so it runs also without a handler, and only
    // after the names and the point have been read.
    DragFinish(Drop);
    Message.Result = 0;
    TQuickCustomControl::WndProc(Message);
}

// Routines on any control.

void SetQuickControlStyleOf(TControl& Control, TQuickControlStyle Style)
{
    if (auto* G = dynamic_cast<TQuickGraphicControl*>(&Control))
        G->SetQuickControlStyle(Style);
    else if (auto* W = dynamic_cast<TQuickWinControl*>(&Control))
        W->SetQuickControlStyle(Style);
    else if (auto* F = dynamic_cast<TCustomWPForm*>(&Control))
        F->SetQuickControlStyle(Style);
}

void SetControlNoDC(TControl& Control)
{
    SetQuickControlStyleOf(Control, GetQuickControlStyle(Control) | csNoDC);
}

void SetPaintParent(TControl& Control, bool On)
{
    const TQuickControlStyle Old = GetQuickControlStyle(Control);
    // Turning it on also sets csNoFlicker; turning it off leaves csNoFlicker as it is.
    const TQuickControlStyle New = On ? Old | csPaintParent | csNoFlicker : Old & ~TQuickControlStyle(csPaintParent);
    if (New == Old)
        return;
    // Invalidated before and after, because the style bit may change which paint list the control
    // belongs to.
    InvalidatePaintList(Control);
    SetQuickControlStyleOf(Control, New);
    InvalidatePaintList(Control);
}

bool CanMoveWithScroll(const TControl& Control)
{
    bool NoScroll = GetQuickControlStyle(Control) & csNoScroll;
    // A windowed control's own style field has the last word. Aligned controls never move by
    // scrolling, since the parent's alignment places them.
    if (auto* W = dynamic_cast<const TQuickWinControl*>(&Control))
        NoScroll = W->NoScroll();
    return !NoScroll && Control.Align() == alNone;
}

bool IsTouchTarget(const TControl& Control)
{
    const TQuickControlStyle S = GetQuickControlStyle(Control);
    return (S & csSolid) && (S & csTouchSolid) && Control.Visible() && Control.Enabled();
}

TDispMetrics* GetDispMetrics(const TControl& Control)
{
    TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control);
    return Canvas ? Canvas->DispMetrics : nullptr;
}

void SetDispMetricsTree(TControl& Control, TDispMetrics* Metrics)
{
    // Null leaves the metrics as they are. Controls without a canvas are passed over, but their
    // children are still visited.
    if (!Metrics)
        return;
    if (TQuickControlCanvasEx* Canvas = QuickCanvasOf(Control))
        Canvas->DispMetrics = Metrics;
    if (auto* W = dynamic_cast<TWinControl*>(&Control))
        for (int32_t I = 0; I < W->ControlCount(); ++I)
            SetDispMetricsTree(*W->Controls(I), Metrics);
}

void SetControlPaintAlpha(TControl& Control, int32_t Alpha)
{
    const int32_t Old = Control.FPaintAlpha;
    Control.FPaintAlpha = Alpha;
    if (Old == Alpha)
        return;
    // The paint list is affected only when the control starts or stops being fully opaque (256) or
    // visible (above 0). Going from 256 to 255 counts, going from 200 to 150 only needs the
    // redraw.
    const bool OpacityChanged = (Old >= 256) != (Alpha >= 256) || (Old > 0) != (Alpha > 0);
    if (OpacityChanged && (Control.ControlStyle & (csOpaque | csAcceptsControls)))
        InvalidateParentPaintList(Control);
    RedrawControlArea(Control);
}

TColor GetParentBackColor(const TControl& Control)
{
    return Control.Parent() ? Control.Parent()->GetBackColor() : TColor(0xFF000000);
}

void SetBoundsNoAlign(TControl& Control, int32_t Left, int32_t Top, int32_t Width, int32_t Height)
{
    if (!Control.Parent() || !Control.Parent()->AlignDisabled()) {
        Control.SetBounds(Left, Top, Width, Height);
        return;
    }
    const bool OldMove = Control.FAnchorMove;
    const bool WasAligning = Control.ControlState & csAligning;
    // While the parent's alignment is held, the move is marked as one made by alignment itself.
    // Both marks go back to their earlier values, so a call from inside a running alignment does
    // not end it early.
    Control.FAnchorMove = true;
    Control.ControlState |= csAligning;
    Control.SetBounds(Left, Top, Width, Height);
    Control.FAnchorMove = OldMove;
    if (!WasAligning)
        Control.ControlState &= ~TControlState(csAligning);
}

bool IsOffScreen(const TControl& Control)
{
    if ((Control.ComponentState() & csReading) || !Control.Visible())
        return true;
    // HandleAllocated is asked first because the VCL's Handle() would create the window.
    // IsWindowVisible is also false when a window further up is hidden.
    if (auto* W = dynamic_cast<const TWinControl*>(&Control))
        return !W->HandleAllocated() || !IsWindowVisible(const_cast<TWinControl*>(W)->Handle());
    const TWinControl* P = Control.Parent();
    return !P || !P->HandleAllocated() || !IsWindowVisible(const_cast<TWinControl*>(P)->Handle());
}

void SetQuickCapture(TControl& Control)
{
    // Set before the capture changes, so that a WM_CAPTURECHANGED raised by the switch already
    // finds the new tracker.
    QuickMouseTracker = &Control;
    SetCaptureControl(&Control);
}

void ReleaseQuickCapture(TControl& Control)
{
    if (QuickMouseTracker != &Control)
        return;
    // Cleared before the capture is let go, so the WM_CAPTURECHANGED that follows makes a windowed
    // control end its press with MouseUp. Capture that has already moved on is not touched.
    QuickMouseTracker = nullptr;
    if (GetCaptureControl() == &Control)
        SetCaptureControl(nullptr);
}

void ForwardContextMenu(TControl& Control, TMessage& Message)
{
    // The qualified calls bypass virtual dispatch. A virtual call would come back to the control's
    // own WndProc, where a windowless control answers 1 when it does not own the menu.
    if (auto* W = dynamic_cast<TWinControl*>(&Control))
        W->TWinControl::WndProc(Message);
    else
        Control.TControl::WndProc(Message);
}

void ForwardMouseWheel(TControl& Control, TMessage& Message, bool AsMessage)
{
    const TPoint At = PointFromLParam(Message.LParam);
    TControl* Target = FindDragTarget(At, false);
    // Passing the message to the control itself would come straight back here without end.
    if (!Target || Target == &Control)
        return;
    if (AsMessage) {
        Message.Result = Target->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
    }
    const TShiftState Shift = MouseKeysToShiftState(Message.WParam & 0xFFFF, GetMessageExtraInfo());
    // The wheel delta is the signed high word, so it has to go through int16_t: 0xFF88 is -120,
    // not 65416.
    const int32_t Delta = int16_t(uint16_t(Message.WParam >> 16));
    if (Target->DoMouseWheel(Shift, Delta, At))
        Message.Result = 1;
}

TPoint MapClientPoint(TControl& Target, TControl& Source, TPoint P)
{
    return Target.ScreenToClient(Source.ClientToScreen(P));
}

void TranslateGestureInfo(TControl& Target, TControl& Source, const TGestureEventInfo& EventInfo, bool& Handled)
{
    // Works on a copy, so the caller's event keeps Source's coordinates. The second point is
    // mapped only for press-and-tap, the gesture that uses it.
    TGestureEventInfo Info = EventInfo;
    Info.Location = MapClientPoint(Target, Source, Info.Location);
    if (Info.GestureID == igiPressAndTap)
        Info.TapLocation = MapClientPoint(Target, Source, Info.TapLocation);
    Target.DoGesture(Info, Handled);
}

TShiftState TouchShiftState() { return KeyboardStateToShiftState() | ssLeft | ssTouch | ssCommand; }

bool IsTouchEventForControl(const TControl& Control, TShiftState Shift)
{
    // ssCommand marks the events made with TouchShiftState, so they get through, while those
    // Windows made from the same touch are recognised and can be ignored.
    return (Control.ControlStyle & csTouch) && (Shift & ssTouch) && !(Shift & ssCommand);
}

void RegisterControlTouch(TControl& Control, uint32_t Flags)
{
    if (TouchEngine)
        TouchEngine->RegisterTouch(Control, Flags);
}

void ScaleToDispMetrics(TControl& Control)
{
    TDispMetrics* Metrics = GetDispMetrics(Control);
    // A PPI of 144 scales by 144 / 96 = 1.5. The factor always starts from 96, so a second call
    // would enlarge the control again.
    if (Metrics && Metrics->PPI != 96)
        Control.ChangeScale(Metrics->PPI, 96);
}

namespace {

void SwitchDispMetrics(TWinControl& Control, TDispMetrics* Metrics)
{
    // Already having these metrics means already being scaled, so nothing happens. The factor
    // below starts from 96 and not from the old PPI, so the control is expected at its 96 PPI
    // size.
    if (!Metrics || GetDispMetrics(Control) == Metrics)
        return;
    SetDispMetricsTree(Control, Metrics);
    if (Metrics->PPI == 96)
        return;
    // Holds alignment and painting until the whole subtree has its new size, so children are not
    // aligned against half-scaled neighbours.
    DisableAlignAndPaint(Control);
    Control.ScaleBy(Metrics->PPI, 96);
    EnableAlignAndPaint(Control);
}

} // namespace

void SetMainDispMetrics(TWinControl& Control) { SwitchDispMetrics(Control, MainDispMetrics); }
void SetPopupsDispMetrics(TWinControl& Control) { SwitchDispMetrics(Control, PopupsDispMetrics); }
void SetToolbarsDispMetrics(TWinControl& Control) { SwitchDispMetrics(Control, ToolbarsDispMetrics); }

void ScrollChildControls(TWinControl& Control, int32_t DX, int32_t DY, UINT WindowPosFlags)
{
    if (DX == 0 && DY == 0)
        return;
    bool Moved = false;
    HDWP Batch = nullptr;
    for (int32_t I = 0; I < Control.ControlCount(); ++I) {
        TControl* C = Control.Controls(I);
        if (!CanMoveWithScroll(*C))
            continue;
        Moved = true;
        auto* W = dynamic_cast<TWinControl*>(C);
        // Windowless children and those without a window yet only need new coordinates. The rest
        // go into the batch, and their windows move together when it ends.
        if (!W || !W->HandleAllocated()) {
            C->OffsetPosition(DX, DY);
            continue;
        }
        if (!Batch)
            Batch = BeginDeferWindowPos(Control.ControlCount());
        // A window painted by its host must not redraw itself; dropping the paint list at the end
        // covers it.
        const UINT Flags = WindowPosFlags | (IsQuickPaintedWindow(*W) ? SWP_NOREDRAW : 0);
        if (Batch)
            Batch = DeferWindowPos(Batch, W->Handle(), nullptr, W->Left() + DX, W->Top() + DY, W->Width(),
                                   W->Height(), Flags);
    }
    if (Batch)
        EndDeferWindowPos(Batch);
    if (!Moved)
        return;
    // Children that were skipped because they are aligned get their places again here.
    Control.Realign();
    InvalidatePaintList(Control);
}

bool ClipToOutsideRect(TControl& Control, TRect& R)
{
    TRect Outside;
    Control.GetRect_Outside(Outside);
    // R is overwritten even when the result is false, so a caller that still needs the original
    // has to keep a copy.
    R = Intersection(R, Outside);
    return !IsEmpty(R);
}

// The font is also stored when ParentFont is set but the parent has made no vector font, as there
// is then nothing to take it from.
bool IsQuickFontStored(const TControl& Control) { return !(Control.ParentFont() && QuickParentFont(Control)); }
