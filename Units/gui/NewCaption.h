#pragma once
// The title bar of the framework's windows: it shows its form's caption, tints itself between
// an active and an inactive look as the form's activation effect runs, moves the form when
// dragged, maximizes it on a double click, and passes touch gestures on to a vector form (to
// move, resize, maximize or close it). It links itself to its owner form while it lives; the
// caption buttons of dialogs sit on it.
#include <cstdint>

#include "Units/gui/QuickControls.h"

enum TNewCaptionStyle : uint8_t { CS_Normal, CS_OwnerDraw, CS_Sober, CS_SoberAlt };
// CS_Sober: the text stays in place and UpdateState does not repaint.
constexpr uint8_t NC_NoTextAnim = 1 << 0;
using TNewCaptionOptions = uint8_t;

class TNewCaption : public TQuickCustomControl {
public:
    explicit TNewCaption(TComponent* AOwner);
    ~TNewCaption() override;

    // The backgrounds and text colours of the active and the inactive look.
    TColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(TColor Value);
    TColor InactiveColor() const { return FInactiveColor; }
    void SetInactiveColor(TColor Value);
    TColor TextActiveColor() const { return FTextActiveColor; }
    void SetTextActiveColor(TColor Value);
    TColor TextInactiveColor() const { return FTextInactiveColor; }
    void SetTextInactiveColor(TColor Value);
    TNewCaptionOptions Options = 0;
    // Dragging the bar moves its owner form.
    bool EasyMove = true;
    TNewCaptionStyle Style() const { return FStyle; }
    void SetStyle(TNewCaptionStyle Value);
    TNotifyEvent OnPaint;
    int32_t TextLeft() const { return FTextLeft; }
    void SetTextLeft(int32_t Value);
    int32_t TextTop() const { return FTextTop; }
    void SetTextTop(int32_t Value);
    // Kept free at the right end.
    int32_t TextRightGap = 0;
    // 0 inactive .. 1 active.
    float ActiveStep() const { return FX_ActiveStep; }

    void Paint() override;
    virtual void UpdateState(float Step);
    void UpdateColor();
    bool CanFocus() override { return false; }
    // Where the caption text ends.
    int32_t GetCaptionRight();
    void ChangeScale(int32_t M, int32_t D) override;
    void DblClick() override;
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    void WndProc(TMessage& Message) override;

protected:
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;

private:
    void SetColorField(TColor& Field, TColor Value);
    void PlainOwnerDrag(TShiftState Shift, int32_t X, int32_t Y);

    TColor FActiveColor = 0, FInactiveColor = 0, FTextActiveColor = 0, FTextInactiveColor = 0;
    TNewCaptionStyle FStyle = CS_Normal;
    int32_t FTextLeft = 20, FTextTop = 0;
    float FX_ActiveStep = 0;
};
