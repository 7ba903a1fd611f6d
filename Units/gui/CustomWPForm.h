#pragma once
// The base of every window of the program: its own borders (painted by the vector forms), its
// own client size limits with size steps and a collapsed caption size, snapping to the
// program's other windows and to the work area, limits that keep it reachable on the desktop,
// and its maximized placement on the work area of its monitor. It paints through the vector
// canvas as a paint host, may let the mouse through (not solid), shows and rises without taking
// the focus (NoActivate), routes the wheel to the control under the mouse, and activates its
// sibling forms when it lives inside another window.
#include <cstdint>

#include "Units/base/FormPlacement.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/WPFormGeometry.h"
#include "Units/gui/WallPaper.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StringList.h"
#include "platform/win/Touch.h"

// Bit 0: top-level windows stay on the desktop; bit 1: child windows stay inside their parent.
extern uint32_t WindowLimits;
// Set by the main window while the program shuts down: position changes are left alone then.
extern bool ApplicationShuttingDown;
// The union of all monitors' work areas, taken once on first use.
const TRect& VirtualWorkArea();

// Private message: unlocks window updates once a held size change has painted.
constexpr UINT WM_WPUNLOCKUPDATE = 0x056C;

class TCustomWPForm;
struct TDragData;
// The form the user worked in last (where a file picked in the browser goes), or nullptr.
TCustomWPForm* GetLastActiveForm();
void SetLastActiveForm(TCustomWPForm* Form);

class TCustomWPForm : public TForm, public TPlacedForm {
public:
    explicit TCustomWPForm(TComponent* AOwner);
    ~TCustomWPForm() override;
    using TWinControl::SetBounds;
    using TCustomForm::SetWindowState;

    // Styles: a form that is not solid lets the mouse through to the windows below.
    TQuickControlStyle QuickControlStyle() const { return FQuickControlStyle; }
    void SetQuickControlStyle(TQuickControlStyle Value);
    virtual void UpdateWindowStyles();
    virtual bool IsSolid() { return FQuickControlStyle & csSolid; }
    bool GetSolid() { return IsSolid(); }
    void SetSolid(bool Value);
    TQuickControlCanvasEx& QuickCanvas() const { return *static_cast<TQuickControlCanvasEx*>(FCanvas); }
    TNotifyEvent OnPaint;
    void Paint() override;
    void Invalidate_Self();
    // R in the form's coordinates, limited to its outside rectangle.
    void InvalidateRect_Self(TRect R);

    // Activation: shown and raised without taking the focus while NoActivate.
    bool NoActivate = false;
    void ShowNoActivate();
    void SetZOrder(bool TopMost) override;
    // Whether the form may become the LastActiveForm.
    virtual bool CanBeLastActive() { return Visible(); }
    // Files dropped at DropPoint (client coordinates); true when the form took them.
    virtual bool DropFiles(TStringList& FileList, TPoint DropPoint, int32_t& Effect);
    // A drop target's files handed to DropFiles at their place on the screen: the effect it ends with.
    DWORD DropDraggedFiles(const TDragData& Data, TPoint Screen);
    // A form inside another window: focused, made inactive, or the focus passed to a sibling.
    void ForceActive();
    void ForceInactive();
    void ActivateNext();
    static TCustomWPForm* FindActiveChildForm(TWinControl& Container);
    static void DeactivateChildForms(TWinControl& Container, TCustomWPForm* Except);
    // The first non-client paint after showing redraws the whole frame.
    bool NCFirstFill = false;

    void AlignControls(TControl* AControl, TRect& Rect) override;
    // To the control under the mouse; under a capture only with wpWheelOnCapture.
    void MouseWheelHandler(TMessage& Message) override;

    // Size limits and steps.
    const TRect& MinMax() const { return FMinMax; }
    void SetMinMax(const TRect& R);
    TRect& DirectMinMax() { return FMinMax; }
    void SetMinMaxSteps(const TRect& R, TPoint Steps);
    TPoint SizingSnap() const { return FSizingSnap; }
    TPoint CaptionSize() const { return FCaptionSize; }
    void SetCaptionSize(TPoint Value) { FCaptionSize = Value; }
    void SetResize();
    void SetNoResize();
    bool IsCurrentlyResizable();
    int32_t CheckWidth(int32_t W) const;
    int32_t CheckHeight(int32_t H) const;
    void CheckSize();
    TPoint LastSize{0, 0};

    // Client bounds are (X, Y, Width, Height) on the screen; MaxInt in X or Y keeps it.
    virtual TRect GetInnerRect() const;
    TRect GetClientBounds();
    TWindowState GetClientBounds_Safe(TRect& R);
    void SetClientBounds(int32_t X, int32_t Y, int32_t W, int32_t H);
    void SetClientBounds_Safe(int32_t X, int32_t Y, int32_t W, int32_t H);
    void GetBounds_Safe(TRect& R);
    void SetBounds_Safe(int32_t X, int32_t Y, int32_t W, int32_t H);

    bool GetCaptionized() const override;
    void SetCaptionizedEx(bool Value, int32_t Flags) override;
    void SetCaptionized(bool Value) { SetCaptionizedEx(Value, 0); }
    virtual void UpdateLastSize();

    bool GetMaximized() const { return WindowState() == TWindowState::wsMaximized; }
    bool IsReallyMaximized();
    void SetMaximized(bool Value) override;
    void MaximizeToAllMonitors();

    // Borders.
    const TRect& WindowBorder() const { return FWindowBorder; }
    virtual void SetWindowBorder(const TRect& R);
    TRect WindowBorder_Maximized{0, 0, 0, 0};
    const TRect& NCBorder() const { return FNCBorder; }
    bool HasWindowBorder = true;
    virtual void SetHasWindowBorder(bool Value);
    virtual void FrameChanged();

    // Position and size rules.
    virtual void ClipWindowPos(int32_t& X, int32_t& Y, int32_t W, int32_t H);
    void ClipWindowSize(int32_t MoveSide, TRect& MoveRect);
    void SnapWindowPos(TPoint& P);
    bool IsSideSnapped();
    // The window size kept within the caption size and the maxima.
    bool CanResize(int32_t& W, int32_t& H);

    TWPControlOptions Options = 0;

    void WndProc(TMessage& Message) override;
    // Limits, borders, caption size and snap distance follow a new pixel density.
    void ChangeScale(int32_t M, int32_t D) override;

    // Saved placements.
    std::u16string GetName() const override { return Name(); }
    TPlacementBounds GetBounds() const override { return {Left(), Top(), Width(), Height()}; }
    void SetBounds(const TPlacementBounds& B) override { SetBounds(B.Left, B.Top, B.Width, B.Height); }
    bool GetVisible() const override { return Visible(); }
    void SetVisible(bool Value) override;
    TPlacementWindowState GetWindowState() const override;
    void SetWindowState(TPlacementWindowState State) override;
    TPlacementBounds GetRestoredBounds() const override;
    void SetRestoredBounds(const TPlacementBounds& B, bool Hide) override;
    void SetPositionDesigned() override { Position = TPosition::poDesigned; }
    std::optional<std::u16string> GetParentName() const override
    {
        return Parent() ? std::optional(Parent()->Name()) : std::nullopt;
    }
    void SetParentNone() override { SetParent(nullptr); }
    void HandleNeeded() override { TWinControl::HandleNeeded(); }
    bool IsVectorForm() const override { return false; }
    TPlacementBounds GetBounds_Safe() const override;
    void SetBounds_Safe(const TPlacementBounds& B) override;

protected:
    TWPSizeLimits SizeLimits() const;
    // The border alone, for a descendant that places itself around it.
    void StoreWindowBorder(const TRect& R) { FWindowBorder = R; }
    void CreateWindowHandle(const TCreateParams& Params) override;

private:
    void ShowingChanged(TMessage& Message);
    LRESULT TouchHitTest(const TTouchHitTestingInput& Input);
    void GestureNotify(TMessage& Message);
    void WMWindowPosChanging(TWindowPos& P);
    void WMGetMinMaxInfo(TMinMaxInfo& Info);
    void WMNCCalcSize(TMessage& Message);
    LRESULT WMNCHitTest(TMessage& Message);
    void WMSizing(TMessage& Message);
    TRect SnapArea();
    // Placement with the maximized or normal rectangle changed: shown without activation
    // while showing, hidden otherwise.
    void SetPlacementKeepingShow(TWindowPlacement& Placement);

    TRect FWindowBorder{0, 0, 0, 0};
    TRect FNCBorder{0, 0, 0, 0};
    TRect FMinMax{0, 0, MaxFormExtent, MaxFormExtent};
    TPoint FSizingSnap{1, 1};
    TPoint FCaptionSize{0, 0};
    TQuickControlStyle FQuickControlStyle = csSolid;
};
