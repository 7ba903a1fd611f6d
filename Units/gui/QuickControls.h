#pragma once
// The bases of every vector control: windowless (drawn into the host's back buffer), windowed
// without a canvas, windowed with a canvas of its own, and the latter with dropped files and a
// fill alpha. They share the painting flags, a vector font, the paint opacity and the fade to
// a disabled look.
#include <functional>
#include <memory>
#include <vector>

#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickWindowPaint.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/Touch.h"

class TDispMetrics;

// The alpha a control paints at while it shows disabled.
constexpr int32_t ShowDisabledAlpha = 100;

// The step of the fade to a disabled look: 1 disabled, 0 enabled, negative while fading in.
class TShowDisabledFade {
public:
    explicit TShowDisabledFade(TControl& Control) : FControl(Control) {}
    ~TShowDisabledFade();
    bool ShowDisabled() const { return FStep > 0; }
    // OffScreen: the end state at once.
    void Set(bool Value, bool OffScreen);
    // Fades in from nearly invisible.
    void AnimateToVisible();
    // One tick of the shared clock.
    void Animate();
    float Step() const { return FStep; }

private:
    void Connect();
    void ApplyAlpha();
    static void Tick(void* Self);
    TControl& FControl;
    float FStep = 0;
};

class TQuickGraphicControl : public TControl {
public:
    explicit TQuickGraphicControl(TComponent* AOwner);
    ~TQuickGraphicControl() override;

    TQuickControlStyle QuickControlStyle() const { return FQuickControlStyle; }
    void SetQuickControlStyle(TQuickControlStyle Value);
    bool NoFlicker() const { return FQuickControlStyle & csNoFlicker; }
    void SetNoFlicker(bool Value) { SetStyleBit(csNoFlicker, Value); }
    bool Transparent() const { return FQuickControlStyle & csTransparent; }
    void SetTransparent(bool Value) { SetStyleBit(csTransparent, Value); }
    bool Solid() const { return FQuickControlStyle & csSolid; }
    void SetSolid(bool Value);
    bool PreciseHitTest() const { return FQuickControlStyle & csPreciseHitTest; }
    void SetPreciseHitTest(bool Value) { SetStyleBit(csPreciseHitTest, Value); }
    bool HotMargins() const { return FQuickControlStyle & csHotMargins; }
    void SetHotMargins(bool Value);
    bool NoScroll() const { return FQuickControlStyle & csNoScroll; }
    void SetNoScroll(bool Value) { SetStyleBit(csNoScroll, Value); }

    bool ShowDisabled() const { return FFade.ShowDisabled(); }
    void SetShowDisabled(bool Value);
    void AnimateToVisible() { FFade.AnimateToVisible(); }
    virtual void AnimateShowDisabled() { FFade.Animate(); }

    const TRect& HotRect() const { return FHotRect; }
    TQuickFont& QuickFont();
    virtual void SetQuickFont(const TQuickFont& Value);
    TQuickControlCanvasEx& QuickCanvas() const { return *static_cast<TQuickControlCanvasEx*>(FCanvas); }
    void ChangeScale(int32_t M, int32_t D) override;

    TRect GetClientRect() override { return FHotRect; }
    void GetRect_Outside(TRect& R) override { R = FHotRect; }
    virtual void UpdateOutsideRect();
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    void SetZOrder(bool TopMost) override;
    void Invalidate() override;
    // R in the control's coordinates, clipped to the outside rectangle.
    void InvalidateRect(TRect R);
    void QuickRepaint() { Invalidate(); }
    void Scroll(int32_t X, int32_t Y, TQuickScrollFlags Flags);
    // Paints the control alone into DIB at (X, Y).
    void SetPaintDIB(TDIB& DIB, int32_t X, int32_t Y);
    void WndProc(TMessage& Message) override;

protected:
    void InvalidateControl(bool IsVisible, bool IsOpaque) override;
    void Loaded() override;
    // For subclasses whose mouse-sensitive area reaches further (from UpdateOutsideRect).
    void SetHotRect(const TRect& R) { FHotRect = R; }

private:
    void SetStyleBit(TQuickControlStyle Bit, bool On);
    TQuickControlStyle FQuickControlStyle = csSolid | csTouchSolid;
    TShowDisabledFade FFade{*this};
    TRect FHotRect;
    std::unique_ptr<TQuickFont> FQuickFont;
};

class TQuickWinControl : public TWinControl {
public:
    explicit TQuickWinControl(TComponent* AOwner);
    ~TQuickWinControl() override;

    TQuickControlStyle QuickControlStyle() const { return FQuickControlStyle; }
    virtual void SetQuickControlStyle(TQuickControlStyle Value);
    bool NoFlicker() const { return FQuickControlStyle & csNoFlicker; }
    void SetNoFlicker(bool Value) { SetStyleBit(csNoFlicker, Value); }
    bool Transparent() const { return FQuickControlStyle & csTransparent; }
    void SetTransparent(bool Value) { SetStyleBit(csTransparent, Value); }
    bool Solid() const { return FQuickControlStyle & csSolid; }
    void SetSolid(bool Value) { SetStyleBit(csSolid, Value); }
    bool NoScroll() const { return FQuickControlStyle & csNoScroll; }
    void SetNoScroll(bool Value) { SetStyleBit(csNoScroll, Value); }
    // MakeSolid: hit by the mouse though transparent; else the mouse passes through.
    void ForceTransparent(bool MakeSolid);
    // The colour as an opaque pixel colour.
    uint32_t ColorA() const;
    void SetColorA(uint32_t Value);

    TQuickFont& QuickFont();
    TQuickFont* QuickFontIfAny() const { return FQuickFont.get(); }
    virtual void SetQuickFont(const TQuickFont& Value);
    void ChangeScale(int32_t M, int32_t D) override;

    // Mode 1 always takes in the origin.
    TRect GetChildrenBounds(int32_t Mode);
    TRect GetControlExtents() { return GetChildrenBounds(1); }
    void SetZOrderNextTo(TWinControl& Sibling, bool After);
    void RemoveFocus();

    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void SetZOrder(bool TopMost) override;
    void Invalidate() override;
    // R in the control's coordinates, clipped to the outside rectangle.
    void InvalidateRect(TRect R);
    // Through the control's own paint list.
    void InvalidateRect_Self(TRect R);
    void Invalidate_Self();
    void Update() override;
    void WndProc(TMessage& Message) override;

protected:
    void Loaded() override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    virtual void UpdateClipChildren();

private:
    void SetStyleBit(TQuickControlStyle Bit, bool On);
    TQuickControlStyle FQuickControlStyle = csSolid;
    std::unique_ptr<TQuickFont> FQuickFont;
};

class TQuickCustomControl : public TQuickWinControl {
public:
    explicit TQuickCustomControl(TComponent* AOwner);
    ~TQuickCustomControl() override;

    void SetQuickControlStyle(TQuickControlStyle Value) override;
    bool ShowDisabled() const { return FFade.ShowDisabled(); }
    // 1 disabled, 0 enabled, negative while fading in.
    float ShowDisabledStep() const { return FFade.Step(); }
    void SetShowDisabled(bool Value);
    virtual void AnimateShowDisabled() { FFade.Animate(); }
    TQuickControlCanvasEx& QuickCanvas() const { return *static_cast<TQuickControlCanvasEx*>(FCanvas); }
    // Touch hit testing of the windowless children: each touch target's evaluation replaces
    // Best when its score is lower or equal; the touch engine calls it too.
    virtual void EvaluateTouchTargets(const TTouchHitTestingInput& Input, TTouchHitTestingProximityEvaluation& Best);
    void WndProc(TMessage& Message) override;

protected:
    void PaintWindow(HDC DC) override;

private:
    TShowDisabledFade FFade{*this};
};

using TOnDropFilesEvent = std::function<void(TObject& Sender, TStringList& Files, TPoint DropPoint)>;

class TExtraQuickCustomControl : public TQuickCustomControl {
public:
    explicit TExtraQuickCustomControl(TComponent* AOwner) : TQuickCustomControl(AOwner) {}
    const TOnDropFilesEvent& OnDropFiles() const { return FOnDropFiles; }
    void SetOnDropFiles(TOnDropFilesEvent Value);
    int32_t FillAlpha = 256;
    void WndProc(TMessage& Message) override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;

private:
    TOnDropFilesEvent FOnDropFiles;
};

// Routines on any control.
void SetQuickControlStyleOf(TControl& Control, TQuickControlStyle Style);
void SetControlNoDC(TControl& Control);
void SetPaintParent(TControl& Control, bool On);
bool CanMoveWithScroll(const TControl& Control);
bool IsTouchTarget(const TControl& Control);
TDispMetrics* GetDispMetrics(const TControl& Control);
void SetDispMetricsTree(TControl& Control, TDispMetrics* Metrics);
void SetControlPaintAlpha(TControl& Control, int32_t Alpha);
// 0xFF000000 without a parent.
TColor GetParentBackColor(const TControl& Control);
void SetBoundsNoAlign(TControl& Control, int32_t Left, int32_t Top, int32_t Width, int32_t Height);
// Moves the children that move with scrolling by (DX, DY); windows in one batch with
// WindowPosFlags (plus SWP_NOREDRAW for those their host paints).
void ScrollChildControls(TWinControl& Control, int32_t DX, int32_t DY, UINT WindowPosFlags);
inline TRect GetControlRect(const TControl& Control) { return {0, 0, Control.Width(), Control.Height()}; }
// R (the control's coordinates) limited to its outside rectangle; false when nothing is left.
bool ClipToOutsideRect(TControl& Control, TRect& R);
// A font that follows a vector parent's font is not stored with the form.
bool IsQuickFontStored(const TControl& Control);
// Not on screen: being read from a form, without parent, invisible, or its window (the parent's
// for a windowless control) missing or hidden.
bool IsOffScreen(const TControl& Control);

// Mouse capture for a control, remembered as the control that tracks the mouse; releasing
// only lets go for that control.
void SetQuickCapture(TControl& Control);
void ReleaseQuickCapture(TControl& Control);
// WM_CONTEXTMENU to the plain VCL handling, past a vector control's own filtering.
void ForwardContextMenu(TControl& Control, TMessage& Message);
// WM_MOUSEWHEEL to the enabled control under its point when that is another one: as
// CM_MOUSEWHEEL (AsMessage, its result taken) or through DoMouseWheel (result 1 when handled).
void ForwardMouseWheel(TControl& Control, TMessage& Message, bool AsMessage);
// P in Source's client coordinates, in Target's.
TPoint MapClientPoint(TControl& Target, TControl& Source, TPoint P);
// A gesture of Source run by Target, its points in Target's coordinates.
void TranslateGestureInfo(TControl& Target, TControl& Source, const TGestureEventInfo& EventInfo, bool& Handled);
// The keyboard's shift state with ssLeft, ssTouch and ssCommand: mouse events the touch engine
// makes carry it.
TShiftState TouchShiftState();
// A mouse event the system made from touch on a control that takes touch itself.
bool IsTouchEventForControl(const TControl& Control, TShiftState Shift);
// Touch registration goes through the one touch engine (none before start-up).
void RegisterControlTouch(TControl& Control, uint32_t Flags);
// Rescales the control by its canvas's PPI / 96 when that is not 96.
void ScaleToDispMetrics(TControl& Control);
// Switch a windowed control's subtree to a display context, rescaling it by PPI / 96.
void SetMainDispMetrics(TWinControl& Control);
void SetPopupsDispMetrics(TWinControl& Control);
void SetToolbarsDispMetrics(TWinControl& Control);

// Whether a vector popup menu is open, whether a window is one of its windows or lies inside
// one, and closing it when it closes on clicks outside it; the popup menus install the real ones.
extern bool (*IsPopupMenuOpen)();
extern bool (*IsInPopupMenuWindow)(HWND Wnd);
extern bool (*CloseClickAnyOutsidePopupMenu)();
