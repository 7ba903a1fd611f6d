/*
 * Builds and runs a modal message box. The constructor makes the fixed controls, SetProperties
 * stores Flags and adds the buttons, and Execute measures all of it, places it and waits for a
 * result, so these steps have to run in that order. The buttons have no list of their own: they
 * are found again as children of BottomPanel. A click ends the box through ModalResult. Global
 * commands reach the window as messages and go on as key presses to the focused window.
 */
#include "Units/controls/MsgForm.h"

#include <algorithm>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_FocusBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/QuickMemo.h"
#include "Units/gui/GlobalCommandMessage.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/WindowBackend.h"

namespace {

constexpr int32_t MinButtonWidth = 64;
// Buttons at least this wide are stacked in a column; narrower ones share a row.
constexpr int32_t ColumnFromWidth = 150;
constexpr int32_t ButtonGap = 6;
constexpr int32_t MaxMemoWidth = 448;
constexpr TColor ClientColor = 0x565047;
constexpr TColor ButtonTextLift = 136;

// Without popup metrics these three helpers answer 1, which leaves sizes and fonts unscaled.
float PopupsTrueScaling() { return PopupsDispMetrics ? PopupsDispMetrics->TruePPIScaling : 1; }
float PopupsScaling() { return PopupsDispMetrics ? PopupsDispMetrics->PPIScaling : 1; }
float PopupsDivScaling() { return PopupsDispMetrics ? PopupsDispMetrics->DivPPIScaling : 1; }

// The icon font's glyph of bits 4-7 and its height; 0 keeps the designed "?".
char16_t IconGlyph(int32_t Flags, float& Height)
{
    // Set before the switch, so the height is valid for the default case too, where the caller
    // still applies it to the "?". The mask drops the button bits: flags 0x31 leave 0x30, the
    // exclamation icon.
    Height = 96;
    switch (Flags & 0xF0) {
    case MB_ICONHAND: Height = 56; return u'\uF010';
    case MB_ICONQUESTION: return u'\uF0CD';
    case MB_ICONEXCLAMATION: return u'\uF0CC';
    case MB_ICONASTERISK: return u'\uF0CB';
    default: return 0;
    }
}

TQuickLabel* MakeDecorLabel(TWinControl* Parent, const char16_t* Name, float Height)
{
    TQuickLabel* L = new TQuickLabel(Parent);
    L->SetName(Name);
    L->SetParent(Parent);
    L->SetVisible(false);
    L->QuickFont().SetName("arial");
    L->QuickFont().SetHeight(Height);
    L->QuickFont().SetItalic(0.4f);
    L->SetOptions(L->Options() | loAutoWidth);
    return L;
}

} // namespace

TMsgForm::TMsgForm(TComponent* AOwner) : TVNBaseVectorForm(AOwner)
{
    {
        // The inner scope ends the bracket as soon as the controls exist; the settings below run
        // outside it.
        TLoadingBracket Design(*this);
        DesignControls();
    }
    SetNoResize();
    // FormCreate.
    SetBorderStyle(vfbsSingle);
    TQuickFont& F = MsgMemo->QuickFont();
    F.SetName(PopupsTrueScaling() >= 2 ? "P_NormalLight" : "P_Normal");
    F.SetHeight(13);
    // The upper limit is taken from the spacing before that is reduced. A spacing of 0 gives a
    // limit of 0.25 and a spacing of -0.25; swapped, the two lines would put the limit back at 0.
    F.FMaxXSpacing = F.FXSpacing + 0.25;
    F.FXSpacing -= 0.25;
    OnShow = [this](TObject&) { FormShow(); };
    OnCanResize = [this](TObject&, int32_t&, int32_t& NewHeight, bool&) { FormCanResize(NewHeight); };
}

// Panels come before their children, since the memo and the icon need ClientPanel as parent and
// the check box needs BottomPanel. The form is the owner of the controls made here, so the
// pointers kept in its fields live as long as it does.
void TMsgForm::DesignControls()
{
    SetName(u"MsgForm");
    SetClientSize(434, 245);
    KeyPreview = true;
    TFont Font;
    Font.Name = u"Tahoma";
    Font.Height = -12;
    Font.Color = 0xADA89F;
    SetFont(Font);

    BottomPanel = new TVectorPanel(this);
    BottomPanel->SetName(u"BottomPanel");
    BottomPanel->SetParent(this);
    BottomPanel->SetAlign(alBottom);
    BottomPanel->SetHeight(58);
    BottomPanel->SetParentColor(true); // the buttons take the form's colour from it
    BottomPanel->SetStyle(psNoPaint);
    BottomPanel->SetBorderStyle(bsNone);

    ClientPanel = new TVectorPanel(this);
    ClientPanel->SetName(u"ClientPanel");
    ClientPanel->SetParent(this);
    ClientPanel->SetAlign(alClient);
    ClientPanel->SetAlignWithMargins(true);
    ClientPanel->Margins().SetBounds(1, 0, 1, 0);
    ClientPanel->SetColor(ClientColor);
    ClientPanel->SetBorderStyle(bsOpaqueSingle);
    ClientPanel->SetStyle(psSober);
    ClientPanel->SetScrollerColor(0x4D483F);
    ClientPanel->SetScrollerBtnStyle(FS_Transparent);
    ClientPanel->QuickFont().SetName("P_TitleBar");
    ClientPanel->QuickFont().SetColor(0xBDB8AF);

    MsgMemo = new TQuickMemo(this);
    MsgMemo->SetName(u"MsgMemo");
    MsgMemo->SetParent(ClientPanel);
    MsgMemo->SetLeft(86);
    MsgMemo->SetTop(12);
    MsgMemo->SetAlignWithMargins(true);
    // Left and Top are repeated as margins: ArrangeControls measures the memo while it is free and
    // aligns it afterwards, and the margins then hold the text at the same place.
    MsgMemo->Margins().SetBounds(86, 12, 12, 12);
    MsgMemo->QuickFont().SetName("P_Large");
    MsgMemo->QuickFont().SetColor(0xE5E0D7);
    MsgMemo->SetAccessMode(qmViewOnly);
    MsgMemo->SetOptions(qmFillWidth | qmNoZoom | qmUseTab | qmWordBreak);
    MsgMemo->SetTransparent(true);
    MsgMemo->SetBorderStyle(bsNone);
    MsgMemo->SetAlpha(0);
    MsgMemo->SetScrollerStyle(ssSimpleOpaque);
    MsgMemo->SetScrollerColor(ClientColor);
    MsgMemo->SetSelColor(0xC068B4FF);

    IconLabel = new TQuickLabel(this);
    IconLabel->SetName(u"IconLabel");
    IconLabel->SetParent(ClientPanel);
    // Ends at 73, clear of the memo that starts at 86.
    IconLabel->SetBounds(0, 0, 73, 89);
    IconLabel->SetOptions(IconLabel->Options() | loHCenter | loVCenter | loTransparent | loNoClicks);
    IconLabel->SetCaption(u"?");
    IconLabel->QuickFont().SetName("segoeui");
    IconLabel->QuickFont().SetHeight(70);
    IconLabel->QuickFont().SetColor(0x3B3731);

    DSTITFBox = new TVectorCheckBox(this);
    DSTITFBox->SetName(u"DSTITFBox");
    DSTITFBox->SetParent(BottomPanel);
    DSTITFBox->SetBounds(0, 4, 200, 17);
    DSTITFBox->SetVisible(false);
    DSTITFBox->SetCursor(crHandPoint);
    DSTITFBox->SetCaption(u"Больше не спрашивать");
    DSTITFBox->QuickFont().SetName("P_Normal");
    DSTITFBox->QuickFont().SetColor(0xD5D0C7);
    DSTITFBox->SetFXType(FX_Blend);
    DSTITFBox->SetOptions(DSTITFBox->Options() | tbDirectClick | tbHasDownGlyph);
    DSTITFBox->SetOptions2(DSTITFBox->Options2() | tbStayDown);
    DSTITFBox->SetSpacing(3);

    ErLabel1 = MakeDecorLabel(this, u"ErLabel1", 50);
    ErLabel2 = MakeDecorLabel(this, u"ErLabel2", 60);
}

void TMsgForm::SetProperties(const TMsgBoxContent& Box)
{
    // Stored first, because InitButtonsAndIcon reads the icon bits from Flags and not from the
    // box.
    Flags = int32_t(Box.Flags);
    SetCaption(Box.Caption);
    if (Box.Flags & MBF_TEXTFILE)
        MsgMemo->LoadFromFile(Box.Body);
    else
        MsgMemo->SetText(Box.Body);
    InitButtonsAndIcon(Box);
}

// Buttons are added and none removed, so this is meant to run once per form. Their order in the
// box becomes their order on screen, and the first one gets the focus.
void TMsgForm::InitButtonsAndIcon(const TMsgBoxContent& Box)
{
    for (const TMsgBoxButton& B : Box.Buttons)
        CreateBtn(B.Caption, B.Result);
    float Height = 96;
    if (const char16_t Glyph = IconGlyph(Flags, Height)) {
        IconLabel->QuickFont().SetName("P_QVGlyphs");
        IconLabel->SetCaption(std::u16string(1, Glyph));
        if ((Flags & 0xF0) != MB_ICONHAND)
            IconLabel->QuickFont().SetItalic(0.4f);
    }
    IconLabel->QuickFont().SetHeight(Height);
    DSTITFBox->SetVisible(Box.DontShowAgainVisible);
    if (Box.DontShowAgainVisible)
        DSTITFBox->SetCaption(Box.DontShowAgainCaption);
}

// The result is captured by the click handler, and setting ModalResult to it ends ShowModal. A
// Result of 0 would leave the box open, as 0 means no result yet.
TQuickFocusBtn* TMsgForm::CreateBtn(const std::u16string& SetCaption, int32_t Result)
{
    TQuickFocusBtn* F = new TQuickFocusBtn(this);
    F->SetParent(BottomPanel);
    F->Tag = Result;
    TQuickBtn& B = F->Btn();
    B.SetParentColor(false);
    // The colour has to be in place before the font colour below, which is a brightened copy of
    // it.
    B.SetColor(BottomPanel->Color());
    B.QuickFont().SetName(PopupsScaling() >= 2 ? "P_NormalLight" : "P_Normal");
    B.QuickFont().SetColor(int32_t(BrightenColor(B.Color(), ButtonTextLift)));
    F->SetFocusColor(ClientPanel->Color());
    F->SetFocusFontColor(BrightenColor(ClientPanel->Color(), ButtonTextLift));
    // The parameter hides the form's own SetCaption inside this method; the call here is the
    // button's.
    B.SetCaption(SetCaption);
    B.SetStyle(FS_Sober);
    B.SetBorderStyle(bsOpaqueSingle);
    B.SetTransparent(true);
    B.SetAllCorners(BC_Drop_H);
    B.SetStayDown(false);
    B.SetOptions(B.Options() | tbShowPressed | tbBorder | tbFocusParent);
    B.SetCursor(crHandPoint);
    B.Tag = Result;
    B.OnClick = [this, Result](TObject&) { ModalResult = Result; };
    B.SetAccelKey(0);
    return F;
}

// Works from the inside out: the widest caption gives the button size, the buttons give the memo
// its least width, and the memo gives the form its size. Text, font and buttons must be set
// before.
void TMsgForm::ArrangeControls()
{
    std::vector<TQuickFocusBtn*> Buttons;
    for (int32_t I = 0; I < BottomPanel->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TQuickFocusBtn*>(BottomPanel->Controls(I)))
            Buttons.push_back(B);
    int32_t W = MinButtonWidth;
    for (TQuickFocusBtn* B : Buttons)
        W = std::max(W, B->Btn().GetCaptionWidth() + 20);
    const int32_t H = Buttons.empty() ? 16 : Buttons.front()->Btn().QuickFont().GetNiceHeight(1) + 16;
    const int32_t N = int32_t(Buttons.size());
    // A limit of 0 forces the column, since no width is below it.
    const int32_t RowLimit = (Flags & MBF_STACKBUTTONS) ? 0 : ColumnFromWidth;
    const bool InRow = W < RowLimit;
    // Three buttons 80 wide take 3 * 80 + 2 * 6 = 252 in a row; in a column the width is that of
    // one button.
    const int32_t R = InRow ? W * N + ButtonGap * (N - 1) : W;

    MsgMemo->QuickFont().FYSpacing = 4.0 / 3.0;
    MsgMemo->UpdateVisual();
    const int32_t MW = (Flags & MBF_WIDE) ? RoundInt32(float(Screen->Width() * 3 / 4) * PopupsDivScaling()) : MaxMemoWidth;
    const int32_t MH = RoundInt32(float(Screen->Height() * 3 / 4) * PopupsDivScaling());
    // The first bound is counted from the memo's left edge. For R = 252 and Left = 86 it is 198,
    // which puts the right edge at 284, 32 more than the buttons need.
    MsgMemo->AutoSize(R - MsgMemo->Left() + 32, 16, MW, MH);

    // Lengths inside the drawn frame, where the designed client area lies.
    const TRect& Frame = NCBorder();
    const int32_t PanelLeft = ClientPanel->Left() - Frame.Left, PanelTop = ClientPanel->Top() - Frame.Top;
    // A visible check box 17 high reserves 25. The same C makes the form taller and moves the
    // buttons down, so they keep clear of it.
    const int32_t C = (DSTITFBox->Visible() ? DSTITFBox->Height() : 0) * 3 / 2;
    const int32_t T = PanelTop + MsgMemo->Top() + std::max(MsgMemo->Height(), 28) + 50;
    int32_t E = T + H + 29 + C;
    if (!InRow)
        E += (H + ButtonGap) * (N - 1);
    // Setting the lowest bit makes the width odd: 420 becomes 421.
    const int32_t InnerW = (PanelLeft + MsgMemo->Left() + MsgMemo->Width() + ClientPanel->Margins().Right() + 2) | 1;
    SetBounds(Left(), Top(), InnerW + Frame.Left + Frame.Right, E + Frame.Top + Frame.Bottom);
    // Aligned only now, as the sums above need the size AutoSize found.
    MsgMemo->SetAlign(alClient);
    // For one row this is H + 28 + C. The buttons start at C + 20, so 8 remain below them, and
    // also below the last one of a column.
    BottomPanel->SetHeight(E - T - 1);

    const int32_t ClientW = BottomPanel->ClientWidth();
    // A row ends 8 before the right edge; a column is centred.
    int32_t X = InRow ? ClientW - R - 8 : ((ClientW - R) >> 1) + 1;
    int32_t Y = C + 20;
    for (TQuickFocusBtn* B : Buttons) {
        B->SetBounds(X, Y, W, H);
        if (InRow)
            X += W + ButtonGap;
        else
            Y += H + ButtonGap;
    }
}

int32_t TMsgForm::Execute()
{
    // Has to precede the centring below, which uses the final size.
    ArrangeControls();
    // The bottom row comes first in the tab order: its first button has the focus.
    for (int32_t I = 0; I < BottomPanel->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TQuickFocusBtn*>(BottomPanel->Controls(I))) {
            SetActiveControl(B);
            break;
        }
    const TRect Work = Screen->WorkAreaRect();
    SetBounds(Work.Left + (Work.Right - Work.Left - this->Width()) / 2,
              Work.Top + (Work.Bottom - Work.Top - this->Height()) / 2, this->Width(), this->Height());
    return ShowModal();
}

void TMsgForm::FormShow() { SetPopupsDispMetrics(*this); }

void TMsgForm::FormCanResize(int32_t& NewHeight)
{
    // A desktop 1080 high allows at most 1026.
    NewHeight = std::min(NewHeight, RoundInt32(double(Screen->DesktopRect().Bottom - Screen->DesktopRect().Top) * 0.95));
}

bool TMsgForm::GlobalCommandKey(int32_t Command, int32_t Value, uint16_t& Key)
{
    Key = 0;
    switch (Command) {
    // This command carries a direction in Value, so zero and negative values give a key as well.
    case 7: Key = Value <= 0 ? VK_LEFT : VK_RIGHT; return true;
    case 10: Key = VK_RETURN; break;
    case 11: Key = VK_ESCAPE; break;
    case 13: case 41: case 42: Key = VK_LEFT; break;
    case 14: case 40: case 43: Key = VK_RIGHT; break;
    default: return false;
    }
    // For the other commands only a positive Value presses: command 10 with 127 gives Enter, with
    // 0 no key. The command still counts as handled.
    if (Value <= 0)
        Key = 0;
    return true;
}

void TMsgForm::WndProc(TMessage& Message)
{
    if (Message.Msg != WM_GLOBALCOMMAND) {
        TVNBaseVectorForm::WndProc(Message);
        return;
    }
    uint16_t Key = 0;
    const bool Handled = GlobalCommandKey(int32_t(Message.WParam), int32_t(Message.LParam), Key);
    // Posted rather than sent, so the key passes through the message loop like a typed one and
    // reaches the focused button or memo.
    if (Key)
        PostMessage(GetFocus(), WM_KEYDOWN, Key, 0);
    Message.Result = Handled ? 1 : 0;
}

int32_t PresentMsgForm(TMsgBoxContent& Box)
{
    TMsgForm Form(Application);
    Form.SetProperties(Box);
    const int32_t Result = Form.Execute();
    // Read while the form still exists, since its controls go with it on return.
    Box.DontShowAgainChecked = Form.DSTITFBox->Checked();
    return Result;
}

void InstallMsgForm()
{
    if (!HeadlessBackend())
        SetMsgBoxPresenter(PresentMsgForm);
}
