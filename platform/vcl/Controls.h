#pragma once
// Controls: a rectangle of a parent windowed control with alignment, margins and anchors,
// visibility, enabling, colour and font, mouse events, and messages performed on it. Every
// message goes through the virtual WndProc: a class handles the ids it cares about and passes
// the rest to its base's WndProc, whose end is DefaultHandler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/DockTypes.h"
#include "platform/vcl/Font.h"
#include "platform/vcl/Gestures.h"
#include "platform/vcl/SystemColors.h"

class TWinControl;
class TControl;
class TCanvas;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1,
    csClickEvents = 1u << 2,
    csSetCaption = 1u << 3,
    csOpaque = 1u << 4,
    csDoubleClicks = 1u << 5,
    csNoStdEvents = 1u << 6,
    csParentBackground = 1u << 7,
    csOverrideStylePaint = 1u << 8,
    csTouch = 1u << 9,
    csQuickTransparent = 1u << 10,
};
using TControlStyle = uint32_t;

enum TControlStateFlag : uint32_t {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1,
    csAlignmentNeeded = 1u << 2,
    csFocusing = 1u << 3,
    csCreating = 1u << 4,
    csPaintCopy = 1u << 5,
    csDestroyingHandle = 1u << 6,
    csAligning = 1u << 7,
};
using TControlState = uint32_t;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1; // no pointer at all
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crDrag = -12;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;

enum class TDragKind : uint8_t { dkDrag, dkDock };

// Gesture and tablet settings of a control; the touch engine reads them.
enum TInteractiveGesture : uint8_t { igZoom = 1, igPan = 2, igRotate = 4, igTwoFingerTap = 8, igPressAndTap = 16 };
enum TInteractiveGestureOption : uint16_t { igoPanSingleFingerVertical = 1, igoParentPassthrough = 2 };
using TInteractiveGestures = uint8_t;
using TInteractiveGestureOptions = uint16_t;
enum TTabletOption : uint8_t {
    toPressAndHold = 1, toFlickFallbackKeys = 2, toHotTrack = 4, toTouchSwitch = 8,
    toTouchUIForceOn = 16, toTouchUIForceOff = 32,
};
struct TTouchManager {
    uint8_t InteractiveGestures = 0;
    uint16_t InteractiveGestureOptions = 0;
    uint8_t TabletOptions = toPressAndHold;
    bool ParentTabletOptions = true;
    uint32_t StandardGestures = 0;
};

// Four distances around a control; a change asks the control to realign.
class TMargins {
public:
    explicit TMargins(int32_t Default) : FLeft(Default), FTop(Default), FRight(Default), FBottom(Default) {}
    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Right() const { return FRight; }
    int32_t Bottom() const { return FBottom; }
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
    void SetLeft(int32_t V) { SetBounds(V, FTop, FRight, FBottom); }
    void SetTop(int32_t V) { SetBounds(FLeft, V, FRight, FBottom); }
    void SetRight(int32_t V) { SetBounds(FLeft, FTop, V, FBottom); }
    void SetBottom(int32_t V) { SetBounds(FLeft, FTop, FRight, V); }
    std::function<void()> OnChange;

private:
    int32_t FLeft, FTop, FRight, FBottom;
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

using TNotifyEvent = std::function<void(TObject& Sender)>;
using TMouseEvent = std::function<void(TObject& Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject& Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseWheelEvent =
    std::function<void(TObject& Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject& Sender, TPoint MousePos, bool& Handled)>;

// (M, D) applied to a length, rounded to the nearest (ties to even).
int32_t ScaleLength(int32_t Value, int32_t M, int32_t D);

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // The nearest windowed control in the parent chain, this one included.
    TWinControl* ParentWindowed();

    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    void SetLeft(int32_t V) { SetBounds(V, FTop, FWidth, FHeight); }
    void SetTop(int32_t V) { SetBounds(FLeft, V, FWidth, FHeight); }
    void SetWidth(int32_t V) { SetBounds(FLeft, FTop, V, FHeight); }
    void SetHeight(int32_t V) { SetBounds(FLeft, FTop, FWidth, V); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }
    virtual void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
    virtual TRect GetClientRect();
    int32_t ClientWidth() { TRect R = GetClientRect(); return R.Right - R.Left; }
    int32_t ClientHeight() { TRect R = GetClientRect(); return R.Bottom - R.Top; }
    virtual void SetClientSize(int32_t AWidth, int32_t AHeight);
    // The screen point of the client area's (0, 0).
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(TPoint P) { TPoint O = ClientOrigin(); return {P.X + O.X, P.Y + O.Y}; }
    TPoint ScreenToClient(TPoint P) { TPoint O = ClientOrigin(); return {P.X - O.X, P.Y - O.Y}; }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool Value);
    TMargins& Margins() { return FMargins; }
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    // Asks the parent to realign (at once, or when its alignment is enabled again).
    void RequestAlign();

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Visible with every parent, up to a shown window.
    virtual bool Showing();

    TControlStyle ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState ControlState = 0;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    const TFont& Font() const { return FFont; }
    // Takes every property of Value; the control hears CM_FONTCHANGED and stops following
    // the parent's font.
    void SetFont(const TFont& Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    const std::u16string& Caption() const { return FCaption; }
    void SetCaption(const std::u16string& Value);

    std::u16string Hint;
    bool ShowHint = false;
    bool ParentShowHint = true;
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    TDragKind DragKind = TDragKind::dkDrag;
    TTouchManager Touch;

    // Docking (Docking.cpp). The size a change asks for, past OnCanResize and kept within the
    // constraints; false refuses the change.
    TSizeConstraints Constraints;
    TCanResizeEvent OnCanResize;
    virtual bool CheckNewSize(int32_t& NewWidth, int32_t& NewHeight);
    TWinControl* HostDockSite() const { return FHostDockSite; }
    TFloatingDockSiteClass FloatingDockSiteClass;
    // In a window made from FloatingDockSiteClass, or a window of its own.
    bool Floating() const;
    // A dock drag (DragKind dkDock) under the mouse: at once, or once the pointer has moved
    // Threshold pixels (the system's drag distance when negative).
    void BeginDrag(bool Immediate, int32_t Threshold = -1);
    bool Dragging() const;
    // Ends a dock drag of this control: dropped where the pointer is, or cancelled.
    void EndDrag(bool Drop);
    // Into NewDockSite at ARect (its client coordinates); nullptr: a window of its own.
    virtual void Dock(TWinControl* NewDockSite, const TRect& ARect);
    // Undocked from the host (which may refuse) and docked at ARect in NewDockSite.
    bool ManualDock(TWinControl* NewDockSite, const TRect& ARect);
    // Undocked from the host and floating with its window at ScreenPos.
    bool ManualFloat(const TRect& ScreenPos);
    TStartDockEvent OnStartDock;
    TEndDragEvent OnEndDock;
    // The drag calls these as it starts (OnStartDock; DragObject may be set) and ends
    // (OnEndDock).
    virtual void DoStartDock(TDragDockObject*& DragObject);
    virtual void DoEndDock(TObject* Target, int32_t X, int32_t Y);

    // The paint opacity 0..256 (256 opaque) and the canvas of any control, none without.
    int32_t FPaintAlpha = 256;
    TCanvas* Canvas() const { return FCanvas; }

    TNotifyEvent OnClick, OnDblClick, OnResize, OnTouch;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnMouseEnter, OnMouseLeave;
    TContextPopupEvent OnContextPopup;

    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    virtual void Invalidate();
    void Repaint() { Invalidate(); Update(); }
    virtual void Update();
    virtual void DoTouch() { if (OnTouch) OnTouch(*this); }
    // The one drawing entry of a vector control; paint hosts call it on any control.
    virtual void Paint() {}
    // What the control paints fully opaque, in its own coordinates; empty unless csOpaque and
    // painted at full alpha.
    virtual void GetRect_Opacity(TRect& R);
    // The area the control may paint in, in its own coordinates.
    virtual void GetRect_Outside(TRect& R);
    // A new region (the caller's) limiting all that a paint host draws.
    virtual HRGN GetRgn_BaseClip();
    // A gesture of the window core reaches the control (OnGesture); Handled stops it.
    virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);
    // The gestures the core is to recognise for the control: its touch manager's.
    virtual void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options);
    TGestureEvent OnGesture;

    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }
    virtual void SetZOrder(bool TopMost);

    // Scales position, size, margins and font by M / D.
    virtual void ChangeScale(int32_t M, int32_t D);
    // Scales the size (not the position) and everything inside.
    virtual void ScaleBy(int32_t M, int32_t D);

    // Handles the wheel; true when an event handler took it.
    virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);
    virtual void Click();
    virtual void DblClick();

    // Takes the mouse for this control (through its window, or its parent's for a windowless
    // one) or lets it go.
    bool MouseCapture();
    void SetMouseCapture(bool Value);

    // Moves the position fields alone, for a parent that scrolls its children's pixels itself.
    void OffsetPosition(int32_t DX, int32_t DY) { FLeft += DX; FTop += DY; }

    // Bounds set by alignment or anchoring leave the anchors' reference alone.
    bool FAnchorMove = false;

protected:
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
    virtual void Resize() { if (OnResize) OnResize(*this); }
    void Loaded() override;
    void Notification(TComponent& AComponent, TOperation Operation) override;
    // Repaints the rectangle of the control in its parent.
    virtual void InvalidateControl(bool IsVisible, bool IsOpaque);
    // Keeps where the anchors measure from: the bounds within the parent's client size.
    void UpdateAnchorRules();
    TCanvas* FCanvas = nullptr;
    // Takes ARect for the new site before joining it.
    virtual void DoDock(TWinControl* NewDockSite, TRect& ARect);

private:
    friend class TWinControl;
    void HandleMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double);
    void HandleParentFontChanged();
    void HandleParentColorChanged();
    void TakeParentColor(TColor Color);
    // WM_CONTEXTMENU left unhandled opens the control's popup menu when it pops up by itself.
    bool AutoPopupMenu(TPoint ScreenPos);
    // Where the anchors measure from.
    struct TAnchorRules {
        TRect Bounds;
        int32_t ParentWidth = -1;
        int32_t ParentHeight = -1;
    } FAnchorRules;

    TWinControl* FParent = nullptr;
    int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    bool FAlignWithMargins = false;
    TMargins FMargins{3};
    TAnchors FAnchors = akLeft | akTop;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TFont FFont;
    bool FParentFont = true;
    std::u16string FCaption;
    TComponent* FPopupMenu = nullptr;
    TCursor FCursor = crDefault;
    TWinControl* FHostDockSite = nullptr;
    void LeaveDockSite();
};

// The control that has the mouse, or nullptr.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control under a screen point: the deepest windowless or windowed control there that
// answers CM_HITTEST; disabled ones only with AllowDisabled.
TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled);
