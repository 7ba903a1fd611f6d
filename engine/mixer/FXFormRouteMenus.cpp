// The routing menus of the mixer window (selected tracks to the current one and back, channels
// to tracks, the send buttons' menu), the direct input and output selectors and their reset and
// auto-assign menu; without inputs the input list opens the help. The commands are the track
// table's; these pass the item's tag.
#include "engine/mixer/FXForm.h"

#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXMenuTexts.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/win/CodePage.h"

namespace {

// The help's page on audio inputs, for a device that has none.
constexpr int32_t NoInputsHelpContext = 69;

// Name does two jobs: it is the item's component name, by which RouteMenuItem finds it, and the
// key for its caption. Renaming an item means changing both uses.
struct TRouteItemDesign {
    const char16_t* Name;
    int32_t Tag;
    TShortCut Key;
};

// The item is constructed with the menu that Parent belongs to, so Parent must already be part of
// a menu.
TQuickMenuItem* AddRouteItem(TMenuItem& Parent, const TRouteItemDesign& Design, TNotifyEvent OnClick)
{
    auto* Item = new TQuickMenuItem(Parent.GetParentMenu());
    Item->SetName(Design.Name);
    Item->Caption = FXMenuCaption(Design.Name);
    Item->Tag = Design.Tag;
    Item->ShortCut = Design.Key;
    Item->OnClick = std::move(OnClick);
    Parent.Add(Item);
    return Item;
}

void AddRouteLine(TMenuItem& Parent)
{
    auto* Line = new TQuickMenuItem(Parent.GetParentMenu());
    // A caption of a single dash makes the item a separator line.
    Line->Caption = u"-";
    Parent.Add(Line);
}

TStringList ComboTexts(const std::vector<TOutputBoxItem>& Items, bool Hints)
{
    TStringList List;
    for (const TOutputBoxItem& Item : Items)
        List.Add(Utf8ToUtf16(Hints ? Item.Hint : Item.Text));
    return List;
}

// Compares count, order and exact text, so the same entries in another order count as different.
bool SameTexts(const TStringList& A, const TStringList& B)
{
    if (A.Count() != B.Count())
        return false;
    for (int32_t I = 0; I < A.Count(); ++I)
        if (A.Strings(I) != B.Strings(I))
            return false;
    return true;
}

} // namespace

// Fills the routing menu, then builds the send menu and the input/output menu and hooks up both
// selectors. Items in a group share one handler and differ only by Tag. It must run before
// RouteMenuItem or the popup handlers, which use the menus made here.
void TFXForm::CreateRouteMenus()
{
    // Turns a function taking a tag into a click handler. Handler is captured by value because the
    // menu items outlive this call, and the cast requires the sender to be a menu item. Tag is
    // read at the click, not now.
    auto Tagged = [](auto Handler) { return [Handler](TObject& Sender) { Handler(int32_t(static_cast<TMenuItem&>(Sender).Tag)); }; };
    TMenuItem& Route = *FRoutingMenu;
    const auto SelToThis = Tagged([this](int32_t Tag) { FMixer.RouteSelToThis(Tag); });
    const auto ThisToSel = Tagged([this](int32_t Tag) { FMixer.RouteThisToSel(Tag); });
    const auto Link = Tagged([this](int32_t Tag) { FMixer.RouteSelectedChannels(Tag); });
    for (const TRouteItemDesign& Design : {TRouteItemDesign{u"RouteSelToThis1Menu", RouteTag, scNone},
                                       {u"RouteSelToThis2Menu", RouteOnlyTag, scNone},
                                       {u"RouteSelToThis3Menu", SideChainTag, scNone},
                                       {u"RouteSelToThis4Menu", SideChainOnlyTag, scNone},
                                       {u"RouteSelToThis5Menu", CreateSubmixTag, scNone}})
        AddRouteItem(Route, Design, SelToThis);
    AddRouteLine(Route);
    for (const TRouteItemDesign& Design : {TRouteItemDesign{u"RouteThisToSel1Menu", RouteTag, scNone},
                                       {u"RouteThisToSel2Menu", RouteOnlyTag, scNone},
                                       {u"RouteThisToSel3Menu", SideChainTag, scNone},
                                       {u"RouteThisToSel4Menu", SideChainOnlyTag, scNone}})
        AddRouteItem(Route, Design, ThisToSel);
    AddRouteLine(Route);
    AddRouteItem(Route, {u"LinkMenu", LinkToNextSelectedTag, ShortCut('L', ssCtrl)}, Link);
    AddRouteItem(Route, {u"LinkStartMenu", LinkToNextTrackTag, ShortCut('L', ssCtrl | ssShift)}, Link);
    // This command needs no tag, so its handler ignores the sender and the 0 is a filler.
    AddRouteItem(Route, {u"SelectLinkedMenu", 0, ShortCut('L', ssAlt)}, [this](TObject&) { FMixer.SelectLinkedChannels(); });

    FSendMenu = new TQuickPopupMenu(this);
    const auto RouteTo = Tagged([this](int32_t Tag) { RouteToOnlyMenuClick(Tag); });
    for (const TRouteItemDesign& Design : {TRouteItemDesign{u"RouteToMenu", RouteTag, scNone},
                                       {u"RouteToOnlyMenu", RouteOnlyTag, scNone},
                                       {u"SideChainMenu", SideChainTag, scNone},
                                       {u"SideChainOnlyMenu", SideChainOnlyTag, scNone}})
        AddRouteItem(FSendMenu->Items(), Design, RouteTo);

    FOutMenu = new TQuickPopupMenu(this);
    const auto AutoIO = Tagged([this](int32_t Tag) { AutoIOMenuClick(Tag); });
    AddRouteItem(FOutMenu->Items(), {u"ResetOutputs", ResetIOTag, scNone}, AutoIO);
    AddRouteItem(FOutMenu->Items(), {u"AutoIOMenu", AutoAssignIOTag, scNone}, AutoIO);
    FOutMenu->OnPopup = [this](TObject&) { OutMenuPopup(); };
    // Both selectors open the same menu. Its handlers therefore ask OutMenuForOutputs which one it
    // was opened from.
    FMixOutSelect->SetPopupMenu(FOutMenu);
    FMixInSelect->SetPopupMenu(FOutMenu);
    FMixOutSelect->OnChange = [this](TObject&) { MixOutSelectChange(); };
    FMixInSelect->OnChange = [this](TObject&) { MixInSelectChange(); };
    FMixInSelect->OnClick = [this](TObject&) { MixInSelectClick(); };
    FMixOutSelect->OnGetItemFlags = [this](TObject&, int32_t Index, TCIFlags& Flags) { MixOutSelectGetItemFlags(Index, Flags); };
}

// Searches the top level of the three menus and returns the first item with that exact name. An
// unknown name throws, so callers need no null check.
TMenuItem& TFXForm::RouteMenuItem(const std::u16string& Name)
{
    for (TMenuItem* Items : {FRoutingMenu, &FSendMenu->Items(), &FOutMenu->Items()})
        for (int32_t I = 0; I < Items->Count(); ++I)
            if (Items->Items(I)->Name() == Name)
                return *Items->Items(I);
    throw Exception(u"No menu item " + Name);
}

// The send menu is not tied to one button, so the control that opened it supplies the first
// argument through its own Tag, and the clicked item supplies the kind of routing. With no opener
// there is no target, and nothing happens.
void TFXForm::RouteToOnlyMenuClick(int32_t Tag)
{
    const TComponent* Opener = FSendMenu->PopupComponent();
    if (!Opener)
        return;
    FMixer.RouteToOnly(int32_t(Opener->Tag), Tag);
}

// Puts new entries into the output and input selectors. The input selector's enabled state and
// hint are set on every call, even when its list is unchanged.
void TFXForm::SetMixIOItems(const std::vector<TOutputBoxItem>& Outputs, const std::vector<TOutputBoxItem>& Inputs,
                            bool InputsEnabled, const std::string& InputHint)
{
    for (auto [Combo, Items] : {std::pair{FMixOutSelect, &Outputs}, std::pair{FMixInSelect, &Inputs}}) {
        const TStringList Texts = ComboTexts(*Items, false);
        // A list with the same texts is not set again, which leaves the combo's items undisturbed
        // by repeated calls.
        if (SameTexts(Texts, Combo->Items()))
            continue;
        Combo->SetItems(Texts);
        Combo->SetHints(ComboTexts(*Items, true));
    }
    FMixInSelect->SetEnabled(InputsEnabled);
    FMixInSelect->Hint = Utf8ToUtf16(InputHint);
}

namespace {

// The list's last selectable item means none.
int32_t SelectedIONumber(const TQuickCombo& Combo)
{
    const int32_t Value = Combo.UniqueItemIndex();
    // With 5 selectable items, indexes 0 to 3 are returned as they are and 4 gives -1. An index of
    // -1 also stays -1.
    return Value >= Combo.UniqueCount() - 1 ? -1 : Value;
}

} // namespace

void TFXForm::MixOutSelectChange() { FMixer.SelectOutput(SelectedIONumber(*FMixOutSelect)); }

void TFXForm::MixInSelectChange() { FMixer.SelectInput(SelectedIONumber(*FMixInSelect)); }

// Disables the outputs when the mixer says the current track cannot choose one. The last item is
// never disabled here, so an output can still be set to none. ItemIndex counts every row of the
// list, unlike the selectable index used in SelectedIONumber.
void TFXForm::MixOutSelectGetItemFlags(int32_t ItemIndex, uint8_t& Flags)
{
    const bool Last = ItemIndex >= FMixOutSelect->Items().Count() - 1;
    if (!Last && !FMixer.OutputItemSelectable(CurrentFXTrack()))
        Flags |= CIDisabled;
}

// Any opener other than the input selector counts as outputs, and so does no opener at all.
bool TFXForm::OutMenuForOutputs() const { return FOutMenu->PopupComponent() != FMixInSelect; }

// Worked out at each popup, because the answer depends on which selector opened the menu and how
// many inputs are listed at that moment.
void TFXForm::OutMenuPopup()
{
    const bool Outputs = OutMenuForOutputs();
    TMenuItem& AutoIO = RouteMenuItem(u"AutoIOMenu");
    AutoIO.Enabled = FMixer.AutoAssignOffered(Outputs, FMixInSelect->Items().Count());
    AutoIO.Hint = TMixerTracks::AutoAssignHint(Outputs);
}

// Carries out the reset or auto-assign chosen by Tag on the selector that opened the menu. It
// hands the mixer that selector's entries, so the mixer need not know the combo.
void TFXForm::AutoIOMenuClick(int32_t Tag)
{
    const bool Outputs = OutMenuForOutputs();
    const TQuickCombo& Combo = Outputs ? *FMixOutSelect : *FMixInSelect;
    std::vector<TFXIOItem> Items;
    // Stops one short of the end to leave out the none entry: with 4 selectable items, U runs from
    // 0 to 2.
    for (int32_t U = 0; U + 1 < Combo.UniqueCount(); ++U) {
        const int32_t Index = Combo.UniqueIndexToIndex(U);
        // U counts selectable items, while Index counts all rows, so the row after it may be a
        // separator. For rows "A", "-", "B" and a last one for none, "A" gets LineAfter true. The
        // bound check comes first, so the last row never reads past the list.
        const bool LineAfter = Index + 1 < Combo.Items().Count() && Combo.Items().Strings(Index + 1).starts_with(u"-");
        Items.push_back({U, Combo.Items().Strings(Index), LineAfter});
    }
    FMixer.ResetOrAutoAssignIO(Outputs, Tag, Items);
}

void TFXForm::MixInSelectClick()
{
    // One row is just the none entry, so a count of 1 means there are no inputs to choose from, as
    // does an empty list.
    if (FMixInSelect->Items().Count() <= 1)
        FLinks.ShowHelpContext(NoInputsHelpContext);
}
