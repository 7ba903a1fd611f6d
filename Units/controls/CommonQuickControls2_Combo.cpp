/*
 * A button that shows one of a list of texts and lets the user pick another from a popup menu, the
 * wheel or the extra mouse buttons. Items are numbered by their index in FItems, separators
 * included, while the value counts selectable items only, and a sorted list adds display positions
 * through SortMap; the conversion functions lead from one numbering to another. User choices end
 * in UpdateValue, which limits the value, refreshes the caption and reports a change. The menu is
 * shared between combos and refilled each time it opens.
 */
#include "Units/controls/CommonQuickControls2_Combo.h"

#include <algorithm>
#include <numeric>

#include "Units/controls/ControlsContext.h"
#include "Units/gui/EditName.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/MouseInput.h"

// Set only while an OnGetItemFlags handler runs, so the handler can reach the menu item being
// filled; null otherwise.
TQuickMenuItem* ComboFillMenuItem = nullptr;

namespace {

bool IsSeparator(const std::u16string& Text) { return IsMenuSeparatorCaption(Text) != 0; }

// "&" shows as itself, never as an accelerator.
std::u16string DoubleAmpersands(const std::u16string& Text)
{
    std::u16string Out;
    Out.reserve(Text.size());
    for (char16_t C : Text) {
        Out += C;
        if (C == u'&')
            Out += C;
    }
    return Out;
}

// Creates the menu on first use and keeps it in the controls context. Its contents belong to
// whichever combo opened last, so no pointer to an item should outlive the next opening.
TQuickPopupMenu& SharedListMenu()
{
    std::unique_ptr<TQuickPopupMenu>& Menu = ControlsContext().ComboMenu;
    if (!Menu) {
        Menu = std::make_unique<TQuickPopupMenu>(nullptr);
        // Automatic hotkeys would put "&" into the captions, and line reduction would hide
        // separators.
        Menu->AutoHotkeys = maManual;
        Menu->AutoLineReduction = maManual;
        Menu->SetOptions(Menu->Options() | poHideGutter | poHideSubArrows);
    }
    return *Menu;
}

// The folder delimiter of the file-list menus while a list fills, "\" again afterwards
// whatever the fill throws.
class TFolderDelimScope {
public:
    explicit TFolderDelimScope(const std::string& Delim) { FileListFolderDelim = Delim; }
    ~TFolderDelimScope() { FileListFolderDelim = "\\"; }
    TFolderDelimScope(const TFolderDelimScope&) = delete;
    TFolderDelimScope& operator=(const TFolderDelimScope&) = delete;
};

} // namespace

TQuickCombo::TQuickCombo(TComponent* AOwner) : TCustomQuickBtn(AOwner)
{
    FOptions |= tbShowPressed | tbOnOver | tbBorder | tbDownArrow;
    FOptions2 = 0;
    SetStyle(FS_Glass);
}

void TQuickCombo::Loaded()
{
    TCustomQuickBtn::Loaded();
    SetPopupAlign(Popup_Normal);
}

// Items

void TQuickCombo::SetItems(const TStringList& Value)
{
    FItems = Value;
    RebuildSortMap();
    ItemsChanged();
}

void TQuickCombo::PutItem(int32_t Index, const std::u16string& Text)
{
    FItems.PutString(Index, Text);
    ItemsChanged();
}

void TQuickCombo::ItemsChanged()
{
    // The arrow promises a list, and MouseDown opens one only from two items up.
    SetOptions(FItems.Count() < 2 ? FOptions & ~tbDownArrow : FOptions | tbDownArrow);
    // With no selectable item this is -1.
    FMax = UniqueCount() - 1;
    UpdateDivRange();
    // Set again last, when FMax already fits the new items.
    SetValue(FValue);
}

// Builds the map from display position to item index; it stays empty for an unsorted combo. The
// items "b", "A", "c" give 1, 0, 2.
void TQuickCombo::RebuildSortMap()
{
    SortMap.clear();
    if (!(FOptions2 & tbSorted))
        return;
    // Case-insensitive, equal texts in their own order; every item kept.
    std::vector<std::u16string> Keys;
    Keys.reserve(size_t(FItems.Count()));
    for (int32_t I = 0; I < FItems.Count(); ++I)
        Keys.push_back(LowerCase(FItems.Strings(I)));
    SortMap.resize(Keys.size());
    std::iota(SortMap.begin(), SortMap.end(), 0);
    // Sorts the indices and leaves FItems as it is, so item indices held elsewhere stay valid.
    std::stable_sort(SortMap.begin(), SortMap.end(),
                     [&Keys](int32_t A, int32_t B) { return Keys[size_t(A)] < Keys[size_t(B)]; });
}

int32_t TQuickCombo::SortedToUnsorted(int32_t Pos) const
{
    // An empty map means display order and item order are the same.
    if (SortMap.empty())
        return Pos;
    return SortMap[size_t(std::clamp(Pos, 0, int32_t(SortMap.size()) - 1))];
}

int32_t TQuickCombo::UnsortedToSorted(int32_t Index) const
{
    // The inverse search: in the map 1, 0, 2 item 0 is at position 1. An index that is not found
    // comes back unchanged.
    const auto It = std::find(SortMap.begin(), SortMap.end(), Index);
    return It == SortMap.end() ? Index : int32_t(It - SortMap.begin());
}

// Index conversions

int32_t TQuickCombo::UniqueCount() const
{
    int32_t N = 0;
    for (int32_t I = 0; I < FItems.Count(); ++I)
        N += IsSeparator(FItems.Strings(I)) ? 0 : 1;
    return N;
}

// Takes off the separators up to and including N. For A, separator, B, index 2 becomes 1.
int32_t TQuickCombo::IndexToUniqueIndex(int32_t N) const
{
    int32_t Result = N;
    for (int32_t I = 0, Last = std::min(N, FItems.Count() - 1); I <= Last; ++I)
        Result -= IsSeparator(FItems.Strings(I)) ? 1 : 0;
    return Result;
}

// The way back: for A, separator, B, the value 1 passes A and the separator and stops at index 2.
// A value without an item yields 0, which is also a real index, so callers check the value against
// UniqueCount first.
int32_t TQuickCombo::UniqueIndexToIndex(int32_t N) const
{
    const int32_t Limit = std::min(N, FItems.Count() - 1);
    int32_t Counted = 0;
    for (int32_t I = 0; I < FItems.Count(); ++I) {
        Counted += IsSeparator(FItems.Strings(I)) ? 0 : 1;
        if (Counted > Limit)
            return I;
    }
    return 0;
}

// The value

void TQuickCombo::UpdateValue(int32_t NewValue, bool Change)
{
    // The lower limit is applied last and wins: with FMin 0 and FMax -1 the value becomes 0.
    NewValue = std::max(FMin, std::min(NewValue, FMax));
    if (!(FOptions & tbNoText)) {
        // No selectable item leaves no text: a separator's is none to show.
        const bool Inside = NewValue >= 0 && NewValue < UniqueCount();
        std::u16string Text = Inside ? DoubleAmpersands(FItems.Strings(UniqueIndexToIndex(NewValue))) : u"";
        // The owner may replace the text, and is asked even when no item matches.
        if (OnGetText)
            OnGetText(*this, NewValue, Text);
        SetCaption(Text);
    }
    if (FOptions & tbGlyphFromValue)
        SetILIndex(NewValue);
    // Comes after the caption is set, so an item whose text changed is shown anew although the
    // value stays the same.
    if (NewValue == FValue)
        return;
    // Stored before DoChange, so whoever is told of the change already finds the new value.
    FValue = NewValue;
    Invalidate();
    if (Change)
        DoChange();
}

// The list

void TQuickCombo::FillPopup(TMenuItem& Root, TNotifyEvent OnClick)
{
    TStringList Shown;
    const TStringList* List = &FItems;
    if (FOptions2 & tbSorted) {
        for (int32_t Pos = 0; Pos < int32_t(SortMap.size()); ++Pos)
            Shown.Add(FItems.Strings(SortMap[size_t(Pos)]));
        List = &Shown;
    }
    auto* Quick = dynamic_cast<TQuickMenuItem*>(&Root);
    if (!Quick)
        return;
    // Must live until the fill is over; its destructor then puts the delimiter back.
    const TFolderDelimScope Delimiter(FDelim);
    const int32_t Selected = ItemIndex();
    Quick->FillWithFileList(*List, 0, 0, std::move(OnClick),
                            [this, Selected](TQuickMenuItem& Item) { AddListItem(Item, Selected); });
}

void TQuickCombo::AddListItem(TQuickMenuItem& Item, int32_t Selected)
{
    // The tag arrives as a position in the list as shown and leaves as an index into FItems. The
    // hint, the default mark and ItemClick all depend on this, so it comes first.
    Item.Tag = SortedToUnsorted(int32_t(Item.Tag));
    const int32_t Tag = int32_t(Item.Tag);
    // There may be fewer hints than items.
    if (Tag < FHints.Count())
        Item.Hint = FHints.Strings(Tag);
    Item.Default = Selected == Tag;
    if (!OnGetItemFlags)
        return;
    ComboFillMenuItem = &Item;
    TCIFlags Flags = 0;
    OnGetItemFlags(*this, Tag, Flags);
    ComboFillMenuItem = nullptr;
    // Each flag only changes its own property when it is set; a clear flag leaves the item as the
    // fill made it.
    if (Flags & CIDisabled)
        Item.Enabled = false;
    if (Flags & CIHidden)
        Item.SetVisible(false);
    if (Flags & CIBreak)
        Item.Break = mbBarBreak;
    if (Flags & CIChecked)
        Item.SetChecked(true);
    if (Flags & CICheckable)
        Item.AutoCheck = true;
}

void TQuickCombo::ItemClick(TObject& Sender)
{
    // The tag counts separators and the value does not, hence the conversion.
    if (auto* Item = dynamic_cast<TMenuItem*>(&Sender))
        UpdateValue(IndexToUniqueIndex(int32_t(Item->Tag)), true);
}

void TQuickCombo::OpenList()
{
    TQuickPopupMenu& Menu = SharedListMenu();
    // The menu served other combos before, so its handler, items and alignment are all set afresh.
    Menu.OnOpenWindow = OnOpenWindow;
    Menu.Items().Clear();
    Menu.Alignment = (FOptions & tbLeftPopupAlign) ? paRight : paLeft;
    FillPopup(Menu.Items(), [this](TObject& Sender) { ItemClick(Sender); });
    // Any alignment other than Popup_Top opens the list below.
    OpenPopup(&Menu, FPopupAlign == Popup_Top ? Popup_Top : Popup_Bottom, 1);
}

void TQuickCombo::DropDown()
{
    // A second call closes the open list instead of opening it again.
    if (CloseActivePopupMenu())
        return;
    // Takes the path of a left click, so a combo with fewer than two items clicks here too.
    MouseDown(TMouseButton::mbLeft, 0, 0, 0);
}

void TQuickCombo::StartEditing()
{
    // The value counts the selectable items: the item it names lies past every separator
    // before it.
    const bool Selected = FValue >= 0 && FValue < UniqueCount();
    // Gives 0 when nothing is selected, so Selected guards both uses of Index.
    const int32_t Index = UniqueIndexToIndex(FValue);
    std::u16string Text = Selected ? FItems.Strings(Index) : u"";
    const TDispMetrics* M = GetDispMetrics(*this);
    // Without display metrics the offset of 32 is used unscaled.
    const TPoint At = ClientToScreen({M ? M->ScalePixels(32) : 32, Height() / 2});
    if (!EditName(At.X, At.Y, u"Name", Text))
        return;
    // The owner is told before the item is replaced; with no item selected this call is all that
    // happens.
    if (OnAcceptEdit)
        OnAcceptEdit(*this, Text);
    if (Selected)
        PutItem(Index, Text);
}

// Input

void TQuickCombo::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft && IsTouchEventForControl(*this, Shift)) {
        // Without the clicked state the release that follows does not count as a click.
        ControlState &= ~csClicked;
        return;
    }
    if (Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2) {
        const int32_t n = UniqueCount();
        // Steps by one and wraps around. Adding n keeps the sum from going negative: of 3 items,
        // value 0 stepped back gives (0 + 3 - 1) % 3 = 2.
        if (n > 0)
            UpdateValue((FValue + n + (Button == TMouseButton::mbX1 ? 1 : -1)) % n, true);
        return;
    }
    if (Button == TMouseButton::mbMiddle || ((Shift & ssAlt) && FDefaultValue != NoSelectorValue)) {
        Reset();
        // The press is finished here at once, and the capture is let go, so no press is left
        // pending after the reset.
        MouseUp(Button, Shift, X, Y);
        ReleaseQuickCapture(*this);
        FlashArrow();
        return;
    }
    if (Button == TMouseButton::mbRight) {
        // Only the base class acts on a right press; editing waits for the release in MouseUp.
        TCustomQuickBtn::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (Button != TMouseButton::mbLeft)
        return;
    // With nothing to choose from the press is a plain click, which owners may answer.
    if (FItems.Count() >= 2)
        OpenList();
    else
        Click();
}

void TQuickCombo::MouseUp(TMouseButton Button, TShiftState, int32_t, int32_t)
{
    if ((FOptions & tbCanEdit) && Button == TMouseButton::mbRight)
        StartEditing();
}

bool TQuickCombo::DoMouseWheel(TShiftState, int32_t WheelDelta, TPoint)
{
    const int32_t n = FMax + 1;
    // While the mouse is captured, or with nothing to select, the wheel changes nothing but still
    // counts as handled.
    if (GetCapture() || n <= 0 || UniqueCount() == 0)
        return true;
    const int32_t Sign = WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0;
    // Wheel up goes to the entry above and wraps. The second modulo is needed because % keeps the
    // sign: from position 0 of 3, -1 % 3 is -1, and (-1 + 3) % 3 = 2.
    const int32_t Pos = ((UnsortedToSorted(FValue) - Sign) % n + n) % n;
    UpdateValue(SortedToUnsorted(Pos), true);
    FlashArrow();
    return true;
}

void TQuickCombo::WndProc(TMessage& Message)
{
    // Answered with 1 right here; the base class does not see this message.
    if (Message.Msg == WM_REFUSETOUCH) {
        Message.Result = 1;
        return;
    }
    TCustomQuickBtn::WndProc(Message);
}
