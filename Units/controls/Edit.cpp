/*
 * Puts a thin frame around one TQuickEdit and passes text, caret and selection through to it. The
 * field holds all of that state, so positions are worked out from it on each call and nothing has
 * to be kept in step. Changes come back through the field's OnChange.
 */
#include "Units/controls/Edit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/vcl/Graphics.h"

TEdit::TEdit(TComponent* AOwner) : TCustomControl(AOwner), FField(new TQuickEdit(this))
{
    ControlStyle |= csOpaque;
    // As a value: the field inside takes it and draws colours as they are, not system colours.
    SetColor(TColor(ColorToRGB(clWindow)));
    SetBounds(0, 0, 121, 21);
    Padding().SetBounds(2, 2, 2, 2);
    FField->SetParent(this);
    FField->SetAlign(alClient);
    FField->SetParentColor(true);
    FField->SetOptions(qmSingleLine | qmNoUnfocus);
    FField->SetTabStop(true);
    // Looks OnChange up at each change, so a handler may be set or replaced after construction.
    FField->OnChange = [this](TObject&) {
        if (OnChange)
            OnChange(*this);
    };
}

void TEdit::SetText(const std::u16string& Value) { FField->SetText(Value); }

int32_t TEdit::SelStart() const
{
    if (!FField->Lines().HasSelection())
        return FField->CursorPos();
    int32_t A, B;
    FField->Lines().GetOrderedSelection(A, B);
    return A;
}

void TEdit::SetSelStart(int32_t Value)
{
    // Positions outside the text are pulled to its nearest end.
    Value = std::clamp(Value, 0, int32_t(Text().size()));
    FField->SelFromTo(Value, Value);
    FField->SetCursorPos(Value);
}

int32_t TEdit::SelLength() const
{
    if (!FField->Lines().HasSelection())
        return 0;
    int32_t A, B;
    FField->Lines().GetOrderedSelection(A, B);
    return B - A;
}

void TEdit::SetSelLength(int32_t Value)
{
    const int32_t Start = SelStart();
    // With 10 characters and the start at 7, a length of 5 ends at 10; a negative length selects
    // nothing.
    const int32_t End = std::clamp(Start + std::max(0, Value), 0, int32_t(Text().size()));
    FField->SelFromTo(Start, End);
    FField->SetCursorPos(End);
}

void TEdit::SetFocus() { FField->SetFocus(); }

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (FField->CanFocus() && !Focused())
        FField->SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TEdit::Paint()
{
    const TRect R = GetClientRect();
    Canvas()->Brush.Color = Color();
    Canvas()->FillRect(R);
    Canvas()->Brush.Color = clBtnShadow;
    Canvas()->FrameRect(R);
}
