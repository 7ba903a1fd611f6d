#pragma once
// The general container of the engine's windows: a windowed vector control with an optional
// caption strip and border, two scrollers that appear while the content is larger than the
// view, middle-button panning, wheel and touch scrolling, and an optional animated collapse to
// its caption. Scrollers and layout live here, input in _VectorPanelInput.cpp, colours,
// caption, painting and the animations in _VectorPanelLook.cpp.
#include <array>
#include <cstdint>
#include <functional>

#include "Units/base/FormPlacement.h"
#include "Units/controls/CommonQuickControls2.h"
#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/FrameSpecs.h"
#include "Units/gui/QuickControls.h"
#include "platform/fontcache/FontCache.h"

enum TVectorPanelStyle : uint8_t { psDefault, psSober, psSoberFocus, psNoPaint };

// Bit i is the i-th option.
enum TQuickScrollBoxOption : uint32_t {
    sbScrollChildren = 1u << 0,
    sbInvalidate = 1u << 1,
    sbPan = 1u << 2,
    sbAutoHMax = 1u << 3,
    sbAutoVMax = 1u << 4,
    sbPages = 1u << 5,
    sbEndless = 1u << 6,
    sbElastic = 1u << 7,
    sbInertia = 1u << 8,
    sbCollapsible = 1u << 9,
    sbCollapseArrowOnly = 1u << 10,
    sbCollapseNoMoveChildren = 1u << 11,
    sbCollapseNoHideChildren = 1u << 12,
    sbFullCaption = 1u << 13,
    sbAutoPadding = 1u << 14,
    sbFormSizer = 1u << 15,
    sbCaptionParentCol = 1u << 16,
    sbParentAlpha = 1u << 17,
    sbParentAlphaAlt = 1u << 18,
    sbSolidBorder = 1u << 19,
    sbForwardKeys = 1u << 20,
};
using TQuickScrollBoxOptions = uint32_t;

using TOnAdjustScroller = std::function<void(TObject& Sender, TNumBar& Scroller)>;

class TCustomVectorPanel : public TExtraQuickCustomControl, public TValueControl, public TValuePanel {
public:
    explicit TCustomVectorPanel(TComponent* AOwner);
    ~TCustomVectorPanel() override;

    // Extents: -1 frees that direction's scroller (scrolling back to 0), 0 and up make one.
    int32_t HMax() const { return FMax.X; }
    void SetHMax(int32_t Value) { SetMaxOf(0, Value); }
    int32_t VMax() const { return FMax.Y; }
    void SetVMax(int32_t Value) { SetMaxOf(1, Value); }
    int32_t HPos() const { return FPos.X; }
    void SetHPos(int32_t Value) { SetPosOf(0, Value); }
    int32_t VPos() const { return FPos.Y; }
    void SetVPos(int32_t Value) { SetPosOf(1, Value); }
    const TPoint& Pos() const { return FPos; }
    // Clamped to the scroller's range; without smoothing, inertia or release while loading.
    void SetPosEx(int32_t Index, int32_t Value, TNumBarPosFlags Flags);
    void ScrollTo(int32_t X, int32_t Y);
    // Where content drawn in scrolled coordinates starts.
    TPoint Origin();
    void CancelSmoothing();
    void CancelInertia();
    TQuickScrollBoxScroller* HScroller() const { return FScroller[0]; }
    TQuickScrollBoxScroller* VScroller() const { return FScroller[1]; }
    bool ScrollerVisible(int32_t Index) const;
    bool ScrollerActive(int32_t Index) const;
    // Brings a content rectangle into view.
    void AutoScrollRect(const TRect& R);
    // The inner area less the visible scrollers: where clicks reach the content.
    TRect GetRect_Action();

    int32_t HScrollerSize() const { return FScrollerSize[0]; }
    int32_t VScrollerSize() const { return FScrollerSize[1]; }
    // Mask bit 0 horizontal, bit 1 vertical.
    void SetScrollerSize(int32_t Mask, int32_t Value);
    TColor ScrollerColor() const { return FScrollerColor; }
    void SetScrollerColor(TColor Value);
    TBtnFrameStyle ScrollerBtnStyle() const { return FScrollerBtnStyle; }
    void SetScrollerBtnStyle(TBtnFrameStyle Value);
    TQuickScrollerStyle ScrollerStyle() const { return FScrollerStyle; }
    void SetScrollerStyle(TQuickScrollerStyle Value);
    TQuickScrollBoxOptions ScrollOptions() const { return FScrollOptions; }
    void SetScrollOptions(TQuickScrollBoxOptions Value) { FScrollOptions = Value; }

    // Mouse panning, also from a child's mouse handler (Sender's client coordinates).
    bool ForwardPanning(TControl& Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);

    // Look (_VectorPanelLook.cpp).
    TQuickBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TQuickBorderStyle Value);
    TVectorPanelStyle Style() const { return FStyle; }
    void SetStyle(TVectorPanelStyle Value);
    int32_t Alpha() const { return FAlpha; }
    void SetAlpha(int32_t Value);
    TColor AltColor() const { return FAltColor; }
    void SetAltColor(TColor Value) { FAltColor = Value; }
    TColor GradColor() const { return FGradColor; }
    void SetGradColor(TColor Value);
    int32_t TextLeft() const { return FTextLeft; }
    void SetTextLeft(int32_t Value);
    int32_t CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(int32_t Value);
    int32_t CaptionDarken() const { return FCaptionDarken; }
    void SetCaptionDarken(int32_t Value);
    int32_t BorderDarken() const { return FBorderDarken; }
    void SetBorderDarken(int32_t Value);
    const TRect& CaptionR() const { return FCaptionR; }
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool Value) override;
    bool GetCollapsed() const override { return FCollapsed; }
    bool IsFullyExpanded() const;
    int32_t TrueHeight() const;
    int32_t GetDefBorderSize() const;
    // The height follows the bottom of the children while no collapse runs.
    bool AutoSize = false;
    // The colours the panel paints with, each with an alpha byte (TColor byte order).
    TColor BackColor() const { return FBackColor; }
    TColor BackGradColor() const { return FBackGradColor; }
    TColor CaptionColor() const { return FCaptionColor; }

    TColor GetBackColor() override { return FBackColor; }
    void GetBackColors(TColor& C1, TColor& C2) const;
    TRect InnerRect() { return GetInnerRect(); }
    virtual TRect GetInnerRect();
    virtual void UpdateScrollers();
    virtual void UpdateCaptionRect();
    void UpdateColors();
    void UpdateBorderSize();

    void Paint() override;
    void GetRect_Opacity(TRect& R) override;
    void GetRect_Outside(TRect& R) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void ChangeScale(int32_t M, int32_t D) override;
    void AnimateShowDisabled() override;
    bool CanAutoSize(int32_t& NewWidth, int32_t& NewHeight);
    void WndProc(TMessage& Message) override;

    // The settings store keeps the collapse.
    std::u16string GetName() const override { return Name(); }
    TValuePanel* AsPanel() override { return this; }

    TOnAdjustScroller OnAdjustScroller;
    // The panning anchor: the content point under the mouse when panning began.
    TPoint HitPoint;
    // 0 idle, 1 panning with the middle button.
    int32_t CurrentAction = 0;
    int32_t BorderSize = 0;
    float FX_Step = 0;
    float CollapseFX_Step = 0;

protected:
    virtual void ScrollerChanged(TNumBar& Scroller);
    void Loaded() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

    TRect FCaptionR;
    int32_t FCollapsedHeight = 0;

private:
    void SetMaxOf(int32_t Index, int32_t Value);
    void SetPosOf(int32_t Index, int32_t Value);
    void SetScrollerMax(int32_t Index, int32_t NewMax);
    void MakeScroller(int32_t Index, int32_t NewMax);
    void PlaceScrollers(const TRect& R, const TRect& R0, int32_t px, std::array<int32_t, 2>& Range);
    void SetUpScroller(TNumBar& S, int32_t Range);
    void ApplyScrollerLook(int32_t Index);
    int32_t ClampToScroller(int32_t Index, int32_t Value) const;
    bool IsOpaqueScrollerStyle() const;
    bool IsInCollapseZone(int32_t X, int32_t Y) const;
    bool IsInSizeGrip(int32_t X, int32_t Y) const;
    void TouchHitTesting(TMessage& Message);

    // Look and animations (_VectorPanelLook.cpp).
    int32_t HalfPixel() const;
    void PaintBorder(TDIB& DIB, uint32_t C, float g);
    void PaintCaption(TDIB& DIB, uint32_t C);
    uint32_t BorderColor(float g);
    void CollapseAnimStep();
    void ApplyCollapseStep(float Previous);
    // The animation stopped and the step set at once.
    void JumpCollapseStep(float Step);
    void FocusAnimStep();
    TObjProc CollapseProc();
    TObjProc FocusProc();
    void GiveFocusAway();

    std::array<TQuickScrollBoxScroller*, 2> FScroller{};
    std::array<int32_t, 2> FScrollerSize{17, 17};
    TPoint FPos{0, 0};
    TPoint FMax{-1, -1};
    int32_t FTextLeft = 3;
    int32_t FCaptionHeight = 0;
    int32_t FAlpha = 256;
    TColor FScrollerColor = 0;
    TColor FAltColor = TColor(0x1FFFFFFF);
    TColor FGradColor = TColor(0x1FFFFFFF);
    TColor FBackColor = 0;
    TColor FBackGradColor = 0;
    TColor FCaptionColor = 0;
    int32_t FCaptionDarken = -23;
    int32_t FBorderDarken = 60;
    TCursor FOrigCursor = crDefault;
    TQuickScrollBoxOptions FScrollOptions = sbScrollChildren;
    bool FCollapsed = false;
    TBtnFrameStyle FScrollerBtnStyle = FS_VectorTransparent;
    TQuickScrollerStyle FScrollerStyle = ssSimple;
    TQuickBorderStyle FBorderStyle = bsSingle;
    TVectorPanelStyle FStyle = psDefault;
};

// The vector panel as forms place it.
class TVectorPanel : public TCustomVectorPanel {
public:
    explicit TVectorPanel(TComponent* AOwner) : TCustomVectorPanel(AOwner) {}
};
