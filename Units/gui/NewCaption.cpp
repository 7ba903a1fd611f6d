/*
 * Paints a window's caption text and background, blends them between two looks, and turns mouse
 * and touch input on the bar into moves of the owner form. UpdateState stores the step, derives
 * colours or paint alpha from it and asks for a repaint; Paint then works from that stored result.
 * UpdateColor feeds it 1 or 0 from the form's activation, except in CS_Sober. Drags take two
 * paths: a TVectorForm gets the press and follows the mouse itself, while for other forms the
 * press is kept in two file-level variables that later mouse moves read.
 */
#include "Units/gui/NewCaption.h"

#include <cmath>
#include <cstdlib>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorForm.h"

namespace {

constexpr uint32_t CaptionTextFormat = 0x8058;
constexpr int32_t CaptionTextAlpha = 272;
// An inactive sober caption sits this share of the font height further left.
constexpr double InactiveTextShift = 3.0 / 22.0;

// The drag of an owner that is not a vector form: where it was pressed, and whether it has
// left the drag threshold.
TPoint PlainDragPress{0, 0};
bool PlainDragMoving = false;

} // namespace

// The colours have to be in place before UpdateColor, which mixes them at once. UpdateState is
// virtual, but during construction the call reaches this class's version, not a derived one.
TNewCaption::TNewCaption(TComponent* AOwner) : TQuickCustomControl(AOwner)
{
    QuickFont();
    ControlStyle |= csAcceptsControls;
    SetQuickControlStyle(QuickControlStyle() | csNoFlicker | csNoDC);
    SetHeight(20);
    SetAlign(alTop);
    FActiveColor = clActiveCaption;
    FInactiveColor = clInactiveCaption;
    FTextActiveColor = clCaptionText;
    FTextInactiveColor = clInactiveCaptionText;
    SetStyle(CS_Normal);
    UpdateColor();
    if (auto* Form = dynamic_cast<TCustomForm*>(AOwner))
        SetCaption(Form->Caption());
    if (auto* Form = dynamic_cast<TUnpaintedWPForm*>(AOwner))
        Form->SetLinkedCaption(this);
}

TNewCaption::~TNewCaption()
{
    // Another caption may have linked itself to the same form since, so the link is cleared when
    // it still points here and left alone otherwise. Without this the form would keep a dangling
    // pointer.
    if (auto* Form = dynamic_cast<TUnpaintedWPForm*>(Owner()); Form && Form->LinkedCaption() == this)
        Form->SetLinkedCaption(nullptr);
}

void TNewCaption::Loaded()
{
    TQuickCustomControl::Loaded();
    // A fallback for a bar whose loaded properties named no font, hence the test after the
    // inherited call.
    if (QuickFont().Name().empty())
        QuickFont().SetName("P_TitleBar");
    UpdateColor();
    Touch.InteractiveGestureOptions = 0;
    Touch.InteractiveGestures = igPan | igTwoFingerTap;
    Touch.TabletOptions = toPressAndHold;
}

void TNewCaption::SetColorField(TColor& Field, TColor Value)
{
    Field = Value;
    UpdateColor();
}

void TNewCaption::SetActiveColor(TColor Value) { SetColorField(FActiveColor, Value); }
void TNewCaption::SetInactiveColor(TColor Value) { SetColorField(FInactiveColor, Value); }
void TNewCaption::SetTextActiveColor(TColor Value) { SetColorField(FTextActiveColor, Value); }
void TNewCaption::SetTextInactiveColor(TColor Value) { SetColorField(FTextInactiveColor, Value); }

void TNewCaption::SetStyle(TNewCaptionStyle Value)
{
    FStyle = Value;
    SetTransparent(Value == CS_Sober);
    // Both stored backgrounds become the form's colour as it is now; a later change of that colour
    // is not followed here, and leaving CS_Sober does not bring the earlier ones back.
    if (Value == CS_Sober)
        if (auto* Form = dynamic_cast<TUnpaintedWPForm*>(Owner())) {
            FActiveColor = Form->Color();
            FInactiveColor = Form->Color();
        }
}

void TNewCaption::SetTextLeft(int32_t Value)
{
    if (Value == FTextLeft)
        return;
    FTextLeft = Value;
    Invalidate();
}

void TNewCaption::SetTextTop(int32_t Value)
{
    if (Value == FTextTop)
        return;
    FTextTop = Value;
    Invalidate();
}

void TNewCaption::UpdateColor()
{
    // In CS_Sober activation shows as alpha, so the font keeps the active text colour and the step
    // stays as it is. The other styles jump straight to the end look for the form's present state.
    if (FStyle == CS_Sober) {
        QuickFont().SetColor(int32_t(ColorToRGB(FTextActiveColor)));
        return;
    }
    auto* Form = dynamic_cast<TCustomForm*>(Owner());
    UpdateState(Form && Form->Active() ? 1.0f : 0.0f);
}

void TNewCaption::UpdateState(float Step)
{
    FX_ActiveStep = Step;
    if (FStyle == CS_Sober) {
        // Alpha runs from 128 at step 0 to 256 at step 1: step 0.5 gives 64 + 128 = 192.
        SetControlPaintAlpha(*this, int32_t(Round(std::fabs(Step) * 128)) + 128);
        if (Options & NC_NoTextAnim)
            return;
    } else {
        // The weight of the active look out of 256: step 0.25 gives 64, a quarter active.
        // CS_OwnerDraw and CS_SoberAlt take the text colour and leave the background alone.
        const int32_t a = int32_t(Round(Step * 256.0));
        if (FStyle == CS_Normal)
            SetColor(TColor(MixColors(ColorToRGB(FActiveColor), ColorToRGB(FInactiveColor), a)));
        QuickFont().SetColor(int32_t(MixColors(ColorToRGB(FTextActiveColor), ColorToRGB(FTextInactiveColor), a)));
    }
    Invalidate();
}

void TNewCaption::Paint()
{
    // Without a surface OnPaint is skipped too.
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TQuickFont& Font = QuickFont();
    switch (FStyle) {
    case CS_Normal: {
        DIB->FillRect(DIB->ClipR(), ColorA(), 256);
        TRect R{FTextLeft, FTextTop, Width() - TextRightGap, (FTextTop + Height()) | 1};
        DIB->DrawText(Font, Caption(), R, CaptionTextFormat, Font.GetDrawColor(), CaptionTextAlpha);
        break;
    }
    case CS_Sober:
    case CS_SoberAlt: {
        // Step 1 gives no shift; step 0 with a font height of 22 gives -22 * 3 / 22 = -3. Both
        // ends of the rectangle move by it, so the room for the text keeps its width, and doubles
        // allow fractions of a pixel.
        const double Shift =
            (Options & NC_NoTextAnim) ? 0.0 : (FX_ActiveStep - 1.0) * Font.Height() * InactiveTextShift;
        TRectA<double> R{FTextLeft + Shift, double(FTextTop), Width() - TextRightGap + Shift,
                         double(FTextTop + Height())};
        DIB->DrawText(Font, Caption(), R, CaptionTextFormat, Font.GetDrawColor(), CaptionTextAlpha);
        break;
    }
    case CS_OwnerDraw: break;
    }
    if (OnPaint)
        OnPaint(*this);
}

// Measures the text anew on each call. The sober shift and TextRightGap play no part, so the
// answer can lie beyond the room Paint gives the text.
int32_t TNewCaption::GetCaptionRight()
{
    double W = 0, H = 0;
    QuickFont().GetTextWH(Caption(), W, H, 0, 0);
    return FTextLeft + int32_t(Round(W));
}

void TNewCaption::ChangeScale(int32_t M, int32_t D)
{
    // Multiplying first keeps the fraction: 20 at 144/96 becomes 30, where 144 / 96 taken first
    // would be 1 and change nothing.
    FTextLeft = FTextLeft * M / D;
    FTextTop = FTextTop * M / D;
    TextRightGap = TextRightGap * M / D;
    TQuickCustomControl::ChangeScale(M, D);
}

void TNewCaption::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    // The second press of a double click starts no drag; DblClick deals with it.
    if (EasyMove && !(Shift & ssDouble)) {
        if (auto* Form = dynamic_cast<TVectorForm*>(Owner())) {
            Form->StartMoveResize(*this, Shift, X, Y, 0);
        } else {
            PlainDragPress = {X, Y};
            PlainDragMoving = false;
        }
    }
    TQuickCustomControl::MouseDown(Button, Shift, X, Y);
}

void TNewCaption::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    // A vector form has taken the mouse and follows it itself.
    if (EasyMove && !dynamic_cast<TVectorForm*>(Owner()))
        PlainOwnerDrag(Shift, X, Y);
    TQuickCustomControl::MouseMove(Shift, X, Y);
}

void TNewCaption::PlainOwnerDrag(TShiftState Shift, int32_t X, int32_t Y)
{
    auto* Form = dynamic_cast<TCustomForm*>(Owner());
    if (!Form || !(Shift & ssLeft) || !MouseCapture() || Form->WindowState() != TWindowState::wsNormal)
        return;
    // The move that reaches the threshold just arms the drag; the form follows from the next one
    // on.
    if (!PlainDragMoving) {
        PlainDragMoving = std::abs(X - PlainDragPress.X) >= MoveThreshold || std::abs(Y - PlainDragPress.Y) >= MoveThreshold;
        return;
    }
    // X and Y are relative to the bar, which travels with the form, so the press point stays valid
    // for the whole drag. Pressed at X 50 and now at 58, a form at Left 100 goes to 108, and the
    // mouse is over 50 again.
    TPoint P{X + Form->Left() - PlainDragPress.X, Y + Form->Top() - PlainDragPress.Y};
    if (auto* WPForm = dynamic_cast<TCustomWPForm*>(Form))
        WPForm->SnapWindowPos(P);
    Form->SetBounds(P.X, P.Y, Form->Width(), Form->Height());
}

void TNewCaption::DblClick()
{
    // A form whose MinMax stops short of MaxFormExtent in either direction is not toggled.
    if (auto* Form = dynamic_cast<TUnpaintedWPForm*>(Owner());
        Form && Form->MinMax().Right >= MaxFormExtent && Form->MinMax().Bottom >= MaxFormExtent)
        Form->SetMaximized(!Form->GetMaximized());
    TQuickCustomControl::DblClick();
}

void TNewCaption::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    // For a vector form the translation replaces the inherited handling.
    if (auto* Form = dynamic_cast<TVectorForm*>(Owner()))
        TranslateGestureInfo(*Form, *this, EventInfo, Handled);
    else
        TQuickCustomControl::DoGesture(EventInfo, Handled);
}

void TNewCaption::WndProc(TMessage& Message)
{
    TQuickCustomControl::WndProc(Message);
    // Repaints just the strip of the text, with a pixel's margin at either side, and after the
    // inherited handler has seen the message.
    if (Message.Msg == CM_TEXTCHANGED && Parent() && Parent()->Visible())
        InvalidateRect({FTextLeft - 1, 0, Width() - TextRightGap + 1, Height()});
}
