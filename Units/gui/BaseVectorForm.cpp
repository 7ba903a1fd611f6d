/*
 * Builds the common design of the dialogs in code: the form's own properties first, then the
 * caption bar, then the buttons on it, and last the fixed size. The caption must exist before a
 * button can take it as parent, and the client width must be set before the buttons are placed
 * from its right end. Once the form is built, two align handlers stay at work, called by the form
 * while it lays out its controls; they decide by the controls' tags.
 */
#include "Units/gui/BaseVectorForm.h"

#include "Units/gui/ControlFactory.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// A TColor holds red in its lowest byte and blue in its third: 0xFEB438 is red 0x38, green 0xB4,
// blue 0xFE.
constexpr TColor DialogColor = 0x3B3731;
constexpr TColor CaptionTextColor = 0xD3CFC9;
constexpr TColor CaptionInactiveTextColor = 0x938F89;
constexpr TColor WindowButtonColor = 0xFEB438;
constexpr TColor CloseButtonColor = 0x3796FF;
constexpr int32_t CaptionButtonSize = 21;

bool IsBottomRowTag(intptr_t Tag) { return Tag >= 100 && Tag <= 130; }

} // namespace

TVNBaseVectorForm::TVNBaseVectorForm(TComponent* AOwner) : TVectorForm(AOwner)
{
    {
        // The inner braces end the bracket before SetNoResize runs, so the size is fixed only
        // after the design is complete. A derived constructor runs later still and starts from
        // this finished form.
        TLoadingBracket Design(*this);
        DesignForm();
    }
    SetNoResize();
}

void TVNBaseVectorForm::DesignForm()
{
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetClientSize(322, 253);
    SetColor(DialogColor);
    DefaultMonitor = TDefaultMonitor::dmDesktop;
    TFont F;
    F.Name = u"MS Sans Serif";
    // A negative height measures the characters without their internal leading; 11 pixels at 96
    // per inch are about 8 points (11 x 72 / 96 = 8.25).
    F.Height = -11;
    SetFont(F);
    GlassFrame.SheetOfGlass = true;
    Position = TPosition::poDesigned;
    Touch.ParentTabletOptions = false;
    Touch.TabletOptions = toFlickFallbackKeys;
    PixelsPerInch = 96;
    // The handlers capture this, which is sound because the form itself holds them and they go
    // away with it.
    OnAlignInsertBefore = [this](TWinControl& Sender, TControl& C1, TControl& C2) {
        return FormAlignInsertBefore(Sender, C1, C2);
    };
    OnAlignPosition = [this](TWinControl& Sender, TControl& Control, int32_t& NewLeft, int32_t& NewTop,
                             int32_t& NewWidth, int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& AlignInfo) {
        FormAlignPosition(Sender, Control, NewLeft, NewTop, NewWidth, NewHeight, AlignRect, AlignInfo);
    };
    DesignCaption();
}

void TVNBaseVectorForm::DesignCaption()
{
    NewCaption = new TNewCaption(this);
    NewCaption->SetName(u"NewCaption");
    NewCaption->SetParent(this);
    NewCaption->SetAlign(alTop);
    NewCaption->SetAlignWithMargins(true);
    NewCaption->Margins().SetBounds(0, 0, 0, 0);
    NewCaption->SetHeight(26);
    NewCaption->SetStyle(CS_Sober);
    // Both states have the dialog's own colour, so the bar blends into the form and just the text
    // colour tells active from inactive.
    NewCaption->SetActiveColor(DialogColor);
    NewCaption->SetInactiveColor(DialogColor);
    NewCaption->SetTextActiveColor(CaptionTextColor);
    NewCaption->SetTextInactiveColor(CaptionInactiveTextColor);
    NewCaption->SetTextLeft(4);
    NewCaption->TextRightGap = 18;
    // The heights fit together: 26 less the padding of 1 and 2 leaves 23, and less a button's
    // margins of 1 and 1 leaves 21, the CaptionButtonSize. Change one of them and the others must
    // follow.
    NewCaption->Padding().SetBounds(1, 1, 1, 2);
    TFont F;
    F.Name = u"Arial";
    F.Height = -11;
    F.Style = fsBold;
    NewCaption->SetFont(F);
    NewCaption->QuickFont().SetName("P_LargeTitleBar");
    NewCaption->QuickFont().SetColor(CaptionTextColor);
    NewCaption->Touch.InteractiveGestures = igPan | igTwoFingerTap;
    NewCaption->Touch.InteractiveGestureOptions = 0;
    NewCaption->Touch.TabletOptions = toPressAndHold;

    // Right-aligned from the right end: close, maximize, minimize, collapse.
    const int32_t Right = ClientWidth();
    // The left positions give the right-aligned buttons their order, whatever the order of
    // creation. With a client width of 322 they are 280 here, 259 for MinBtn, 238 for
    // CaptionizeBtn and 301 for CloseBtn.
    MaxBtn = DesignButton(u"MaxBtn", alRight, Right - 2 * CaptionButtonSize, false, u"o",
                          u"|Развернуть / Восстановить", WindowButtonColor, TSysCommand::scMaximize);
    MinBtn = DesignButton(u"MinBtn", alRight, Right - 3 * CaptionButtonSize, false, u"n", u"|Свернуть",
                          WindowButtonColor, TSysCommand::scMinimize);
    MenuBtn = DesignButton(u"MenuBtn", alLeft, 0, false, u"", u"|Опции", CloseButtonColor, TSysCommand::scNone);
    CaptionizeBtn = DesignButton(u"CaptionizeBtn", alRight, Right - 4 * CaptionButtonSize, false, u"q", u"|Свернуть",
                                 WindowButtonColor, TSysCommand::scCaptionize);
    CloseBtn = DesignButton(u"CloseBtn", alRight, Right - CaptionButtonSize, true, u"m", u"|^^Escape^Закрыть",
                            CloseButtonColor, TSysCommand::scClose);
    // 27 is the virtual-key code of Escape, the key that the hint names.
    CloseBtn->SetAccelKey(27);

    TQuickGraphicControl& Menu = MenuBtn->Control();
    Menu.QuickFont().SetName("P_LargeTitleBar");
    Menu.Margins().SetRight(1);
    // Sets the options anew, so tbTransparent from DesignButton is named again to be kept.
    MenuBtn->SetOptions(tbDownArrow | tbDirectClick | tbTransparent);
    MenuBtn->SetSpacing(5);
    MenuBtn->SetPopupAlign(Popup_Bottom);
    MenuBtn->SetPopupButton(TMouseButton::mbLeft);
}

// Gives a caption button the look they share and returns it for the changes a single button needs.
// NewCaption must already be set, as it becomes the parent; the form is passed to the factory as
// the owner. The caption letters go with the font P_QVGlyphs set here, so a button with ordinary
// text needs another font, as MenuBtn gets.
ISysBtn* TVNBaseVectorForm::DesignButton(const char16_t* Name, TAlign Align, int32_t Left, bool Visible,
                                         const char16_t* Caption, const char16_t* Hint, TColor Color,
                                         TSysCommand Command)
{
    ISysBtn& Btn = CreateSysBtn(this);
    TQuickGraphicControl& C = Btn.Control();
    C.SetName(Name);
    C.SetParent(NewCaption);
    C.SetBounds(Left, 0, CaptionButtonSize, CaptionButtonSize);
    C.SetAlign(Align);
    C.SetAlignWithMargins(true);
    C.Margins().SetBounds(0, 1, 0, 1);
    C.SetVisible(Visible);
    C.SetCaption(Caption);
    C.Hint = Hint;
    C.SetCursor(crHandPoint);
    C.SetParentFont(false);
    C.QuickFont().SetName("P_QVGlyphs");
    C.SetColor(Color);
    C.SetHotMargins(true);
    Btn.SetOptions(tbTransparent);
    Btn.SetStyle(FS_SoberOutlineTransparent);
    Btn.SetSpacing(1);
    Btn.SetFXType(FX_Blend);
    Btn.SetFXWhen(FX_OnOver);
    Btn.SetAllCorners(BC_Bean);
    Btn.SetSysCommand(Command);
    return &Btn;
}

bool TVNBaseVectorForm::FormAlignInsertBefore(TWinControl& /*Sender*/, TControl& C1, TControl& C2)
{
    // The comparison is strict, so of two controls with equal tags neither goes before the other.
    return C1.Tag < C2.Tag;
}

void TVNBaseVectorForm::FormAlignPosition(TWinControl& /*Sender*/, TControl& Control, int32_t& NewLeft,
                                          int32_t& NewTop, int32_t& NewWidth, int32_t& /*NewHeight*/,
                                          TRect& AlignRect, const TAlignInfo& /*AlignInfo*/)
{
    // Controls with other tags keep the position they came with.
    if (!IsBottomRowTag(Control.Tag))
        return;
    // Width and height stay as proposed. With a remaining area from 0 to 322 and a width of 75,
    // tag 100 gets left 0 and tag 110 gets 322 - 75 = 247.
    NewTop = AlignRect.Top - GetDispMetrics(*this)->PixelSizeRI;
    NewLeft = Control.Tag == 100 ? AlignRect.Left : AlignRect.Right - NewWidth;
}
