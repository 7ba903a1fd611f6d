/*
 * Builds a small borderless form whose panel can be lent to a window of the host. The constructor
 * makes the panel, two labels and the button; AttachTo moves only the panel under the given
 * window, and Detach brings it back to the form. A click on the button runs FOnShowEditor, which
 * MakeBridgedEditorForm sets.
 */
#include "Units/host/engine/BridgedEditor.h"

#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/QuickControls.h"
#include "Units/host/engine/WrapperPanel.h"

namespace {

// A centred column: two lines of text over the button.
constexpr int32_t PlaceholderWidth = 360;
// Leaves room for lines at 12 and 44, ending at 76, and a button from 96 to 120.
constexpr int32_t PlaceholderHeight = 132;
constexpr int32_t PlaceholderMargin = 12;
constexpr int32_t PlaceholderLineHeight = 32;
constexpr int32_t PlaceholderButtonWidth = 96;
constexpr int32_t PlaceholderButtonHeight = 24;

TQuickLabel* MakeMessageLabel(TWinControl* Parent, const std::u16string& Caption, int32_t Top)
{
    auto* L = new TQuickLabel(Parent);
    L->SetParent(Parent);
    L->SetOptions(loWordWrap | loTransparent);
    L->SetAlignment(taCenter);
    // The width is 360 less both margins, 336.
    L->SetBounds(PlaceholderMargin, Top, PlaceholderWidth - 2 * PlaceholderMargin, PlaceholderLineHeight);
    L->SetCaption(Caption);
    return L;
}

} // namespace

TBridgedEditorForm::TBridgedEditorForm(TComponent* AOwner) : TCustomWPForm(AOwner)
{
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBounds(0, 0, PlaceholderWidth, PlaceholderHeight);
    // The form owns the panel, so giving it another parent does not change who frees it.
    SynthPanel = new TWrapperSynthPanel(this);
    SynthPanel->SetParent(this);
    SynthPanel->SetBounds(0, 0, PlaceholderWidth, PlaceholderHeight);
    lblMessage1 = MakeMessageLabel(SynthPanel, u"Это окно редактора плагина отсоединяется.", PlaceholderMargin);
    lblMessage3 = MakeMessageLabel(SynthPanel, u"Если вы не видите его, нажмите на кнопку ниже, чтобы показать его.",
                                   PlaceholderMargin + PlaceholderLineHeight);
    ShowEditorBtn = new TQuickBtn(SynthPanel);
    ShowEditorBtn->SetParent(SynthPanel);
    // Centred: (360 - 96) / 2 puts the left edge at 132.
    ShowEditorBtn->SetBounds((PlaceholderWidth - PlaceholderButtonWidth) / 2,
                             PlaceholderHeight - PlaceholderMargin - PlaceholderButtonHeight, PlaceholderButtonWidth,
                             PlaceholderButtonHeight);
    ShowEditorBtn->SetCaption(u"Ручка");
    // In a VCL hint the part before the bar is the short hint, empty here, and the part after it
    // the long one.
    ShowEditorBtn->Hint = u"|Редактор плагинов";
    ShowEditorBtn->OnClick = [this](TObject&) { ShowEditorBtnClick(); };
    FormCreate();
}

// Called last in the constructor, once the panel and its controls exist.
void TBridgedEditorForm::FormCreate() { SetMainDispMetrics(*this); }

void TBridgedEditorForm::ShowEditorBtnClick()
{
    // Calling an empty std::function would throw, so a click without a handler does nothing.
    if (FOnShowEditor)
        FOnShowEditor();
}

void TBridgedEditorForm::AttachTo(TWinControl* Control, HWND Wnd)
{
    SynthPanel->AttachTo(Wnd, Control);
    SynthPanel->SetVisible(true);
}

void TBridgedEditorForm::Detach()
{
    // The foreign window is let go before the form becomes the parent again.
    SynthPanel->SetParentWindow(nullptr);
    SynthPanel->SetParent(this);
}

void TBridgedEditorForm::SetPanelVisible(bool Visible) { SynthPanel->SetVisible(Visible); }
int32_t TBridgedEditorForm::PanelWidth() { return SynthPanel->Width(); }
int32_t TBridgedEditorForm::PanelHeight() { return SynthPanel->Height(); }

std::unique_ptr<TBridgedEditorPlaceholder> MakeBridgedEditorForm(std::function<void()> OnShowEditor)
{
    auto Form = std::make_unique<TBridgedEditorForm>(nullptr);
    Form->FOnShowEditor = std::move(OnShowEditor);
    return Form;
}
