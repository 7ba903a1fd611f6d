/*
 * Creates the panels, labels and check boxes of link windows with a shared look. Each function
 * first has LinkFormControl create the control and set its font and text colour, then adds what
 * its own kind needs. Callers get the control back for further setup.
 */
#include "engine/midi/LinkFormControls.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"

namespace {
constexpr int32_t LinkPanelCaptionHeight = 18;
// A TColor holds red in its lowest byte: red 0x31, green 0x37, blue 0x3B.
constexpr TColor LinkPanelColor = 0x3B3731;
} // namespace

TStringList LinkFormStrings(const std::vector<std::u16string>& Texts)
{
    TStringList L;
    for (const std::u16string& T : Texts)
        L.Add(T);
    return L;
}

TVectorPanel* LinkPanel(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds,
                        const char16_t* Caption)
{
    auto* P = LinkFormControl<TVectorPanel>(Owner, Parent, Name, Bounds);
    P->SetCaption(Caption);
    P->SetColor(LinkPanelColor);
    P->SetCaptionHeight(LinkPanelCaptionHeight);
    // The flags are merged with those the panel already has, so its default scroll options
    // survive.
    P->SetScrollOptions(P->ScrollOptions() | sbCollapsible | sbFullCaption);
    return P;
}

TQuickLabel* LinkLabel(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds)
{
    auto* L = LinkFormControl<TQuickLabel>(Owner, Parent, Name, Bounds);
    L->SetOptions(L->Options() | loTransparent | loVCenter);
    return L;
}

TVectorCheckBox* LinkCheckBox(TComponent* Owner, TWinControl* Parent, const char16_t* Name, TRect Bounds,
                              const char16_t* Caption)
{
    auto* Box = LinkFormControl<TVectorCheckBox>(Owner, Parent, Name, Bounds);
    Box->SetOptions(Box->Options() | tbDirectClick | tbHasDownGlyph | tbTransparent);
    // Unlike Options above, this passes tbStayDown alone and does not merge in earlier flags.
    Box->SetOptions2(tbStayDown);
    Box->SetCaption(Caption);
    return Box;
}
