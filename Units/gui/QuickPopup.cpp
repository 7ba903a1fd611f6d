/*
 * Holds the behaviour of menu items and the module state that menus share. Items refine the base
 * class through their Flags, and the radio routines use Tag as the value of a group.
 * InitQuickPopupUnit creates DefaultMenuProp and installs hooks through which other units ask
 * about or close the open menu. DoneQuickPopupUnit takes the hooks back before it deletes what
 * they use.
 */
#include "Units/gui/QuickPopup.h"

#include "Units/base/VistaUtil.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/TouchTools.h"

TQuickMenuProp* DefaultMenuProp = nullptr;
int32_t MenuAnimLevel = 0;
namespace {
// Kept apart from the variable so that a new start of the unit can restore it.
constexpr TRect StartMenuScreenMargins{1, 1, 1, 12};
}
TRect MenuScreenMargins = StartMenuScreenMargins;
std::string FileListFolderDelim = "\\";

// ---------------------------------------------------------------- items

void TQuickMenuItem::Click()
{
    if (RadioItem() && Checked())
        return;
    TMenuItem::Click();
}

int32_t IsMenuSeparatorCaption(std::u16string_view Caption)
{
    if (Caption.empty() || Caption[0] != u'-')
        return 0;
    // "-" gives 1 and "-Recent" gives 2.
    return Caption.size() == 1 ? 1 : 2;
}

// The flag wins over the caption, so a file or folder whose name begins with "-" can still be an
// ordinary item.
bool TQuickMenuItem::IsLine() const { return !(Flags & qmfNormalCaption) && TMenuItem::IsLine(); }

bool TQuickMenuItem::ShortCutReachable() const
{
    return (Flags & qmfClickIfInvisible) || TMenuItem::ShortCutReachable();
}

TQuickMenuItem* TQuickMenuItem::InsertNewItem(int32_t Index, const std::u16string& Caption, TNotifyEvent OnClick)
{
    return InsertNewItem(*this, Index, Caption, std::move(OnClick));
}

TQuickMenuItem* TQuickMenuItem::InsertNewItem(TMenuItem& Items, int32_t Index, const std::u16string& Caption,
                                              TNotifyEvent OnClick)
{
    auto Item = std::make_unique<TQuickMenuItem>(nullptr);
    Item->Caption = Caption;
    Item->OnClick = std::move(OnClick);
    // The parent takes over the item here; release follows afterwards, so an exception from Insert
    // still frees it.
    Items.Insert(Index < 0 ? Items.Count() : Index, Item.get());
    return Item.release();
}

void TQuickMenuItem::MoveTo(TMenuItem& NewParent, int32_t Index)
{
    // Removed before inserting, so Index counts without this item: moving B to 3 in A, B, C, D
    // gives A, C, D, B. Unlike in InsertNewItem, a negative Index has no special meaning.
    if (Parent())
        Parent()->Remove(this);
    NewParent.Insert(Index, this);
}

void TQuickMenuItem::MakeAllChecksNotClose()
{
    // Covers the direct children present now; plain TMenuItem children have no Flags and are
    // passed over.
    for (int32_t I = 0; I < Count(); ++I)
        if (auto* Item = dynamic_cast<TQuickMenuItem*>(Items(I)); Item && Item->AutoCheck)
            Item->Flags |= qmfNoClose;
}

namespace {

TMenuItem* FindRadioChild(const TMenuItem& Parent, uint8_t GroupIndex, const std::function<bool(const TMenuItem&)>& Match)
{
    for (int32_t I = 0; I < Parent.Count(); ++I) {
        TMenuItem* Item = Parent.Items(I);
        if (Item->RadioItem() && Item->GroupIndex() == GroupIndex && Match(*Item))
            return Item;
    }
    return nullptr;
}

} // namespace

int32_t TQuickMenuItem::GetRadioValue(uint8_t GroupIndex) const
{
    const TMenuItem* Checked = FindRadioChild(*this, GroupIndex, [](const TMenuItem& I) { return I.Checked(); });
    // A checked item whose Tag is 0 gives the same result as no checked item, so groups that must
    // tell them apart need nonzero Tags.
    return Checked ? int32_t(Checked->Tag) : 0;
}

void TQuickMenuItem::SetRadioValue(uint8_t GroupIndex, int32_t Value)
{
    if (TMenuItem* Item = FindRadioChild(*this, GroupIndex, [Value](const TMenuItem& I) { return int32_t(I.Tag) == Value; }))
        Item->SetChecked(true);
}

// ---------------------------------------------------------------- menu

bool TQuickPopupMenu::IsSelectableItem(const TMenuItem& Item) { return Item.Visible() && Item.Enabled && !Item.IsLine(); }

// Gives items made by the base class the Flags that this menu works with.
std::unique_ptr<TMenuItem> TQuickPopupMenu::CreateMenuItem() { return std::make_unique<TQuickMenuItem>(nullptr); }

void TQuickPopupMenu::DoPopup(TObject& Sender)
{
    // Cleared before the base call, so its handlers do not see the mark of an earlier drag.
    FHasDragged = false;
    TPopupMenu::DoPopup(Sender);
}

// ---------------------------------------------------------------- module

void ClickMenuItemChain(TMenuItem& Item) { ClickItemChain(Item); }

void UpdateMenuAnimLevel()
{
    // With animations on, active composition gives 2, composition available but switched off gives
    // 0, and no compositing interface gives 1.
    if (FancyAnimationsLevel <= 0)
        MenuAnimLevel = 0;
    else if (IsCompositionEnabled())
        MenuAnimLevel = 2;
    else
        MenuAnimLevel = IsDwmAvailable() ? 0 : 1;
}

void SetPopupClickAnyOutside(TPopupMenu* Menu, bool Value)
{
    // A null menu or one of another class fails the cast and is left alone. The default options
    // 0x14 become 0x34 when the option is set.
    if (auto* Quick = dynamic_cast<TQuickPopupMenu*>(Menu))
        Quick->SetOptions(TQuickPopupOptions(Value ? Quick->Options() | poClickAnyOutside
                                                   : Quick->Options() & ~poClickAnyOutside));
}

void InitQuickPopupUnit()
{
    DoneQuickPopupUnit();
    MenuScreenMargins = StartMenuScreenMargins;
    UpdateMenuAnimLevel();
    DefaultMenuProp = new TQuickMenuProp;
    DefaultMenuProp->Default();
    // UpdateMenuAnimLevel reads the global FancyAnimationsLevel, not Level, so the global must
    // hold the new value before this runs. Level 3 and up gives a border of 2, lower levels none.
    FancyAnimationsLevelHook = [](int32_t Level) {
        UpdateMenuAnimLevel();
        const int32_t B = Level >= 3 ? 2 : 0;
        DefaultMenuProp->Border = {B, B, B, B};
    };
    ResetDefaultMenuPropHook = [] { DefaultMenuProp->Default(); };
    IsPopupMenuOpen = [] { return GetActivePopupMenu() != nullptr; };
    IsInPopupMenuWindow = [](HWND Wnd) {
        const TQuickPopupMenu* Menu = GetActivePopupMenu();
        return Menu && Menu->IsMenuWindow(Wnd);
    };
    CloseClickAnyOutsidePopupMenu = [] {
        const TQuickPopupMenu* Menu = GetActivePopupMenu();
        // The tests run left to right, so a menu without the option is not closed and the answer
        // is false.
        return Menu && (Menu->Options() & poClickAnyOutside) && CloseActivePopupMenu();
    };
}

void DoneQuickPopupUnit()
{
    // These two hooks dereference DefaultMenuProp unchecked, so they go before it is deleted.
    FancyAnimationsLevelHook = nullptr;
    ResetDefaultMenuPropHook = nullptr;
    // Stubs rather than null, so callers can still ask and get false.
    IsPopupMenuOpen = [] { return false; };
    IsInPopupMenuWindow = [](HWND) { return false; };
    CloseClickAnyOutsidePopupMenu = [] { return false; };
    delete DefaultMenuProp;
    // Lets this run twice, as it does when InitQuickPopupUnit calls it first.
    DefaultMenuProp = nullptr;
}
