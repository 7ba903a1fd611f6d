#pragma once
// The windowless button base of every push button, toggle, check box, caption button and combo
// box: a value control of range 0..1 whose real state is a down flag. It holds the press machine
// (mouse, touch, accelerator keys), the hover state, the glyph strip's bookkeeping and the press,
// hover and blink effects, which run on the shared animation clock only while they move.
#include <cstdint>
#include <functional>
#include <string>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/CommonQuickControls_Selector.h"
#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/BorderStyles.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/FrameSpecs.h"
#include "Units/gui/QuickBtnIntf.h"
#include "Units/gui/VectorFrames.h"

class TDIBmpList;
class TQuickPopupMenuWindow;

// Bit i is the i-th option.
enum TTransBtnOption2 : uint8_t { tbStayDown = 1u << 0, tbSorted = 1u << 1 };
using TTransBtnOptions2 = uint8_t;
// Scoped: the border styles own a bsUnknown too.
enum class TButtonState : uint8_t { bsUp, bsDown, bsUnknown };
// Effect speeds in steps per millisecond, 1..12288.
using TFXSpeed = uint16_t;
using TOnVectorDigiGetText = std::function<void(TObject& Sender, int32_t ThisValue, std::u16string& ThisText)>;

// The effect's full scale: 0 shows up, FXFull down.
constexpr int32_t FXFull = 12288;

// The drop-down arrow: its size, its margin from the content's right edge, its rotation
// (radians) and how far its centre is pulled towards the tip when snapped to the pixel grid.
struct TBtnArrowLook {
    double Size = 0, Margin = 0, Angle = 0, Bend = 0;
};

// IQuickBtn is virtual so that a caption button's ISysBtn shares this implementation.
class TCustomQuickBtn : public TCustomSelector, public virtual IQuickBtn {
public:
    explicit TCustomQuickBtn(TComponent* AOwner);
    ~TCustomQuickBtn() override;

    // IQuickBtn
    TQuickGraphicControl& Control() override { return *this; }
    TTransBtnOptions Options() const override { return FOptions; }
    void SetOptions(TTransBtnOptions Value) override;
    void SetStyle(TBtnFrameStyle Value) override;
    void SetSpacing(int32_t Value) override;
    void SetFXType(TFXType Value) override;
    void SetFXWhen(TFXWhen Value) override { FX_When = Value; }
    void SetAllCorners(TBtnCornerStyle Value) override;
    void SetAccelKey(uint16_t Value) override { FAccelKey = uint8_t(Value); }
    TPopupAlign PopupAlign() const override { return FPopupAlign; }
    void SetPopupAlign(TPopupAlign Value) override { FPopupAlign = Value; }
    void SetPopupButton(TMouseButton Value) override { FPopupButton = Value; }
    void SetBeforePopup(TBeforePopup Value) override { FBeforePopup = std::move(Value); }
    // Popup menus (MyTransBtn_Popup.cpp).
    void SwitchPopup(bool AtCursorPos) override;
    void UpdateState(bool NewValue, bool Change) override;

    void Switch() { UpdateState(!FDown, true); }
    void UpdateValue(int32_t NewValue, bool Change) override { UpdateState(NewValue > 0, Change); }
    virtual void SetChecked(bool Value);
    bool Checked() const { return FDown; }
    bool Down() const { return FDown; }
    void SetDown(bool Value) { SetChecked(Value); }
    bool MouseInside() const { return FMouseInside; }

    TTransBtnOptions2 Options2() const { return FOptions2; }
    void SetOptions2(TTransBtnOptions2 Value) { FOptions2 = Value; }
    TColor ExtraColor() const { return FExtraColor; }
    void SetExtraColor(TColor Value)
    {
        FExtraColor = Value;
        Invalidate();
    }
    TBtnFrameStyle Style() const { return FStyle; }
    int32_t Spacing() const { return FSpacing; }
    TTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TTextAlign Value);
    uint8_t AccelKey() const { return FAccelKey; }
    TFXType FXType() const { return FX_Type; }
    TFXWhen FXWhen() const { return FX_When; }
    TFXBlink FXBlink() const { return FX_Blink; }
    void SetFXBlink(TFXBlink Value) { FX_Blink = Value; }
    void SetFXAttack(TFXSpeed Value) { FX_Attack = Value; }
    void SetFXRelease(TFXSpeed Value) { FX_Release = Value; }
    TQuickBorderStyleEx BorderStyleEx() const { return FBorderStyleEx; }
    void SetBorderStyleEx(TQuickBorderStyleEx Value);
    TQuickBorderStyle BorderStyle() const { return FrameCodeToBorderStyle(FBorderStyleEx); }
    void SetBorderStyle(TQuickBorderStyle Value);
    const TBtnCorners& Corners() const { return FCorners; }
    void SetCorner(int Index, TBtnCornerStyle Value)
    {
        FCorners.SetStyle(Index, Value);
        Invalidate();
    }
    bool ShowEnabled() const { return !(FOptions & tbShowDisabled); }
    void SetShowEnabled(bool Value);
    TMouseButton PopupButton() const { return FPopupButton; }
    int32_t ILIndex() const { return FILIndex; }
    void SetILIndex(int32_t Value);

    // The own strip, made empty on first use.
    TDIBmp& Glyph();
    // Assigns Value's picture into the own strip.
    void SetGlyph(const TDIBmp& Value);
    TDIBmp* ExternalGlyph() const { return FExternalGlyph; }
    // Someone else's strip, never freed here; none keeps the glyph as it is.
    void SetExternalGlyph(TDIBmp* Value);
    TDIBmpList* BmpList() const { return FBmpList; }
    void SetBmpList(TDIBmpList* Value);
    int32_t NumGlyphs() const;
    // Only an own strip takes the count.
    void SetNumGlyphs(int32_t Value);
    TCustomQuickBtn* SourceButton() const { return FSourceButton; }
    void SetSourceButton(TCustomQuickBtn* Value) { FSourceButton = Value; }

    // Borrows Btn's strip (making it when Btn has none), and its offsets when the index matches.
    void GlyphFromBtn(TCustomQuickBtn& Btn);
    // Follows SourceButton links to the last button and borrows its strip.
    void CheckLinkedBtn();
    // A captionless transparent bitmap button shrinks to its glyph and keeps reacting over its
    // former area.
    void CheckTransparency();
    // The glyph's place in the content rectangle P.
    TRect GetGlyphRect(const TRect& P) const;

    // One press-and-back blink.
    void Flash(bool NewValue) { StartPressAnim(NewValue, true); }
    void FlashArrow();
    void SetDown_NoAnim(bool NewValue);
    void AbortAnim();
    void AnimateTo(bool NewValue);
    double GetFXStep() const { return double(FX_Step) / FXFull; }
    int32_t GetBorderSize() const;
    // The caption measured with the control's font.
    int32_t GetCaptionWidth();
    // What the caption needs with its margins (and the drop-down arrow's room).
    int32_t GetAutoWidth();
    // Where a menu opened at that side starts along the edge, and how wide it must be.
    void GetPopupMetrics(TPopupAlign APopupAlign, int32_t& Pos, int32_t& Size);
    // Menu at the screen point P with this button as its popup component; TrackFlag 0 tracks
    // the left button, else the right.
    void ShowPopupAt(TComponent* Menu, TPoint P, int32_t TrackFlag);
    // Hooked into the menu while it opens: its colours from the button's.
    void PopupMenuOpenWindow(TObject& Sender, TQuickPopupMenuWindow& Window);

    // Painting (MyTransBtn_Paint.cpp).
    void Paint() override;
    void DrawButton(TRect R);
    virtual void DrawGlyph(const TRect& G);
    // Leaves the drawn text's bounds in R.
    void DrawCaption(TRectA<double>& R, const TRect& G, TColor TextColor);
    void FillFrameParams(TFrameDesc& D, const TRectA<float>& R);
    void FillFrameParams(TFrameDesc& D, const TRect& R);
    TPoint GetPressOffset() const;
    // The arrow for a content rectangle ContentHeight tall.
    TBtnArrowLook GetArrowLook(int32_t ContentHeight);

    int32_t FXStep() const { return FX_Step; }
    bool FXPressed() const { return FX_Pressed; }
    float ArrowFXStep() const { return ArrowFX_Step; }
    int32_t DownOffset() const { return DownILOfs; }
    int32_t DisabledOffset() const { return DisILOfs; }
    int32_t OnOverOffset() const { return OnOverILOfs; }
    int32_t GlyphWidth() const { return GlyphW; }
    int32_t GlyphHeight() const { return GlyphH; }

    void ChangeScale(int32_t M, int32_t D) override;
    void UpdateOutsideRect() override;
    void WndProc(TMessage& Message) override;

    TNotifyEvent OnPaint;
    TOnVectorDigiGetText OnGetText;
    TButtonState FState = TButtonState::bsUp;
    bool ProcessClicks = true;
    TBevelCol FBevelCol;

protected:
    void Loaded() override;
    void DoTouch() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    // Opens Menu against the button's side APopupAlign, the button down meanwhile; Flags bit 0
    // makes the menu at least as wide as that edge. The button is as before afterwards.
    void OpenPopup(TComponent* Menu, TPopupAlign APopupAlign, int32_t Flags);
    bool PtInClient(int32_t X, int32_t Y);
    void SetMouseInside(bool Value);
    void FreeGlyph();

    int32_t FSpacing = 2;
    TColor FExtraColor = 0;
    TDIBmp* FGlyph = nullptr;
    TDIBmp* FExternalGlyph = nullptr;
    int32_t GlyphW = 0, GlyphH = 0;
    TCustomQuickBtn* FSourceButton = nullptr;
    TDIBmpList* FBmpList = nullptr;
    int32_t FILIndex = 0;
    int32_t DownILOfs = 0, DisILOfs = 0, OnOverILOfs = 0;
    float ArrowFX_Step = 0;
    TFXSpeed FX_Attack = 85, FX_Release = 64;
    int32_t FX_Step = 0;
    bool FX_Pressed = false;
    TFXType FX_Type = FX_None;
    TFXWhen FX_When = FX_OnPress;
    TFXBlink FX_Blink = FX_NoBlink;
    TBtnCorners FCorners;
    TBtnFrameStyle FStyle = FS_Bitmap;
    TTextAlign FTextAlign = ttaCenter;
    TTransBtnOptions FOptions = tbHasDownGlyph;
    TTransBtnOptions2 FOptions2 = 0;
    TQuickBorderStyleEx FBorderStyleEx = bsxDouble;
    TButtonState InitState = TButtonState::bsUnknown;
    bool FDown = false;
    uint8_t FAccelKey = 255;
    bool FMouseInside = false;
    bool FFlashing = false;
    bool FFixedHotRect = false;
    bool FStartRun = false; // the run of the connection, not of a tick
    TPopupAlign FPopupAlign = Popup_Right;
    TMouseButton FPopupButton = TMouseButton::mbRight;
    TBeforePopup FBeforePopup;

private:
    void StartPressAnim(bool NewValue, bool AFlash);
    void AnimStep();
    static void AnimTick(void* Self) { static_cast<TCustomQuickBtn*>(Self)->AnimStep(); }
    TObjProc AnimProc() { return {&AnimTick, this}; }
    bool CanAnimate();
    void MeasureGlyph(const TDIBmp& Strip);
    void UpdateGlyphs();
    bool HandleDialogChar(const TMessage& Message);
    bool PressInProgress() const { return InitState != TButtonState::bsUnknown; }
    // The disabled look: disabled, or drawn so.
    bool LooksDisabled() const { return !Enabled() || (FOptions & tbShowDisabled); }
    TColor FontColor();
    TColor CaptionColor();
    int32_t PreciseHitTestAt(TPoint P);
};
