/*
 * Keeps the tree of menu items under each menu's root and finds, checks and clicks items in it.
 * Every item holds a command number from one shared pool for as long as it lives, and a parent
 * deletes the children still on its list. A command number leads to a click on one item, whereas a
 * shortcut clicks the whole chain from the root down to its item. Changes to checks and group
 * indexes also adjust the siblings, so that a radio group has one check and the groups stay in
 * ascending order.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <mutex>

#include "platform/vcl/PopupList.h"

namespace {

// Command numbers of the items alive. Numbers are handed out round the 16-bit range rather
// than lowest first, so that a WM_COMMAND still queued for a freed item does not reach the
// next item made.
class TCommandPool {
public:
    // Starts after the number handed out last and skips those in use. FNext goes from 0xFFFF back
    // to 1, so 0 is never a command. After a full round without a free number it throws.
    uint16_t Take()
    {
        std::lock_guard<std::mutex> Guard(FLock);
        for (uint32_t Tried = 0; Tried < 0xFFFF; ++Tried) {
            uint16_t Candidate = FNext;
            FNext = FNext == 0xFFFF ? 1 : uint16_t(FNext + 1);
            if (!FUsed[Candidate]) {
                FUsed[Candidate] = true;
                return Candidate;
            }
        }
        throw EMenuError(u"Too many menu items");
    }
    void Give(uint16_t Command)
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FUsed[Command] = false;
    }

private:
    std::mutex FLock;
    std::vector<bool> FUsed = std::vector<bool>(0x10000, false);
    uint16_t FNext = 1;
};

// Made on first use, so an item built during static initialisation finds the pool ready.
TCommandPool& CommandPool()
{
    static TCommandPool Pool;
    return Pool;
}

// Searches depth first, each child before its own children. The item passed in is not compared
// itself, so a menu's root is never found.
TMenuItem* FindIn(TMenuItem& Item, uint32_t Value, TFindItemKind Kind)
{
    for (int32_t I = 0; I < Item.Count(); ++I) {
        TMenuItem* Child = Item.Items(I);
        if (Kind == TFindItemKind::fkCommand ? Child->Command() == Value : Child->ShortCut == Value)
            return Child;
        if (TMenuItem* Found = FindIn(*Child, Value, Kind))
            return Found;
    }
    return nullptr;
}

// Goes on past an item that has the shortcut but is not reachable, so a hidden item does not block
// a later one with the same keys.
TMenuItem* FindReachableShortCut(TMenuItem& Item, TShortCut ShortCut)
{
    for (int32_t I = 0; I < Item.Count(); ++I) {
        TMenuItem* Child = Item.Items(I);
        if (Child->ShortCut == ShortCut && Child->ShortCutReachable())
            return Child;
        if (TMenuItem* Found = FindReachableShortCut(*Child, ShortCut))
            return Found;
    }
    return nullptr;
}

} // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(CommandPool().Take()) {}

TMenuItem::~TMenuItem()
{
    MarkDestroying();
    // Leaving the parent first keeps a freed pointer out of its list. This also makes deleting an
    // item directly work the same as Clear on its parent.
    if (FParent)
        FParent->Remove(this);
    Clear();
    CommandPool().Give(FCommand);
}

TMenuItem* TMenuItem::Items(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw EMenuError(u"Menu index out of range");
    return FItems[size_t(Index)];
}

int32_t TMenuItem::IndexOf(const TMenuItem* Item) const
{
    auto It = std::find(FItems.begin(), FItems.end(), Item);
    return It == FItems.end() ? -1 : int32_t(It - FItems.begin());
}

// Index may equal Count, which appends. An item of group 0 inserted after one of group 2 becomes
// group 2, and items behind it with a lower group are raised by VerifyGroupIndex. The item must
// have no parent yet; the tests come before any change.
void TMenuItem::Insert(int32_t Index, TMenuItem* Item)
{
    if (Item->FParent)
        throw EMenuError(u"Menu inserted twice");
    if (Index < 0 || Index > Count())
        throw EMenuError(u"Menu index out of range");
    // A new item joins at least the group of the item before it.
    if (Index > 0)
        Item->FGroupIndex = std::max(Item->FGroupIndex, FItems[size_t(Index - 1)]->FGroupIndex);
    VerifyGroupIndex(Index, Item->FGroupIndex);
    FItems.insert(FItems.begin() + Index, Item);
    Item->FParent = this;
}

// Only takes the item off the list without destroying it; from then on it is up to the caller.
// Items throws for a bad index before anything is changed.
void TMenuItem::Delete(int32_t Index)
{
    TMenuItem* Item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    Item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item)
{
    int32_t Index = IndexOf(Item);
    if (Index < 0)
        throw EMenuError(u"Menu item not found");
    Delete(Index);
}

void TMenuItem::Clear()
{
    // Each child takes itself off the list as it goes.
    while (!FItems.empty())
        delete FItems.back();
}

// The parent is remembered because Remove clears FParent. Count is taken after the removal, so
// with 4 items a Value of 9 puts the item at 3, the last place. Insert may raise its group index
// to that of its new neighbour.
void TMenuItem::SetMenuIndex(int32_t Value)
{
    if (!FParent)
        return;
    TMenuItem* Parent = FParent;
    Parent->Remove(this);
    Parent->Insert(std::clamp(Value, 0, Parent->Count()), this);
}

// TMenu::Items sets FMenu on the root only, hence the climb to the top.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* Item = this;
    while (Item->FParent)
        Item = Item->FParent;
    return Item->FMenu;
}

// Keeps the groups ascending when the item at Position takes Value. With groups 0, 1, 1, 3, giving
// position 1 the value 2 raises the next item as well: 0, 2, 2, 3. Giving position 3 the value 0
// throws, since a group before it is higher. The items before Position come first in the loop, so
// nothing has been raised when it throws.
void TMenuItem::VerifyGroupIndex(int32_t Position, uint8_t Value)
{
    for (int32_t I = 0; I < Count(); ++I) {
        if (I < Position) {
            if (FItems[size_t(I)]->FGroupIndex > Value)
                throw EMenuError(u"GroupIndex cannot be less than a previous menu item's GroupIndex");
        } else if (FItems[size_t(I)]->FGroupIndex < Value) {
            FItems[size_t(I)]->FGroupIndex = Value;
        }
    }
}

void TMenuItem::SetGroupIndex(uint8_t Value)
{
    if (Value == FGroupIndex)
        return;
    if (FParent)
        FParent->VerifyGroupIndex(FParent->IndexOf(this), Value);
    FGroupIndex = Value;
    // A checked radio item brings its check into the new group, so the others there lose theirs.
    if (FRadioItem && FChecked)
        TurnSiblingsOff();
}

void TMenuItem::SetChecked(bool Value)
{
    FChecked = Value;
    if (Value && FRadioItem)
        TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool Value)
{
    FRadioItem = Value;
    if (Value && FChecked)
        TurnSiblingsOff();
}

void TMenuItem::TurnSiblingsOff()
{
    if (!FParent)
        return;
    // Sets the field directly, as SetChecked is not needed to clear a check. Items of other groups
    // and those that are not radio items keep theirs.
    for (TMenuItem* Sibling : FParent->FItems)
        if (Sibling != this && Sibling->FRadioItem && Sibling->FGroupIndex == FGroupIndex)
            Sibling->FChecked = false;
}

void TMenuItem::Click()
{
    if (!Enabled)
        return;
    // Before OnClick, so that the handler sees the new state.
    if (AutoCheck)
        SetChecked(!FChecked);
    if (OnClick)
        OnClick(*this);
}

bool TMenuItem::IsLine() const
{
    return !Caption.empty() && Caption[0] == u'-';
}

// Tests the item's own visibility but not its Enabled, which ClickItemChain tests later. Every
// parent up to the root must be both visible and enabled.
bool TMenuItem::ShortCutReachable() const
{
    if (!Visible())
        return false;
    for (const TMenuItem* P = FParent; P; P = P->FParent)
        if (!P->Visible() || !P->Enabled)
            return false;
    return true;
}

// The nearest setting other than maParent wins, from the item upwards, then the menu's own; if
// none is set, lines are reduced.
TMenuItemAutoFlag TMenuItem::GetAutoLineReduction() const
{
    for (const TMenuItem* Item = this; Item; Item = Item->FParent) {
        if (Item->AutoLineReduction != maParent)
            return Item->AutoLineReduction;
        if (!Item->FParent && Item->FMenu && Item->FMenu->AutoLineReduction != maParent)
            return Item->FMenu->AutoLineReduction;
    }
    return maAutomatic;
}

// Hides separators that part nothing and returns whether any line changed. In Open, -, -, Exit the
// first line is reduced because another line follows it, and the second stays. A line at the end
// is reduced as well, and so is a plain one at the start.
bool TMenuItem::RethinkLines()
{
    const bool Reducing = GetAutoLineReduction() == maAutomatic;
    // Lines hidden on purpose take no part: they neither show nor part sections.
    auto Counts = [](const TMenuItem* Item) { return Item->FVisible; };
    bool Changed = false;
    bool ShownItemBefore = false;
    for (size_t I = 0; I < FItems.size(); ++I) {
        TMenuItem* Item = FItems[I];
        if (!Counts(Item))
            continue;
        if (!Item->IsLine()) {
            ShownItemBefore = true;
            continue;
        }
        bool ShownItemAfter = false;
        for (size_t J = I + 1; J < FItems.size() && !ShownItemAfter; ++J) {
            if (!Counts(FItems[J]))
                continue;
            if (FItems[J]->IsLine())
                break;
            ShownItemAfter = true;
        }
        // A line with text after the dash is a heading, which may stand first but still needs an
        // item after it.
        const bool Heading = Item->Caption.size() > 1;
        const bool Reduced = Reducing && (!ShownItemAfter || (!Heading && !ShownItemBefore));
        if (Reduced != Item->FLineReduced) {
            Item->FLineReduced = Reduced;
            Changed = true;
        }
        // A reduced line leaves the flag alone, so in Open, -, -, Exit the second line still
        // counts Open as before it.
        if (!Reduced)
            ShownItemBefore = false;
    }
    return Changed;
}

// The advanced handler goes before the simple one, which learns only whether the item is selected.
// False means that no handler drew the item.
bool TMenuItem::DrawOwnerDrawn(TCanvas& ACanvas, const TRect& ARect, TOwnerDrawState State)
{
    if (OnAdvancedDrawItem)
        OnAdvancedDrawItem(*this, ACanvas, ARect, State);
    else if (OnDrawItem)
        OnDrawItem(*this, ACanvas, ARect, (State & odSelected) != 0);
    else
        return false;
    return true;
}

void TMenuItem::MeasureItem(TCanvas& ACanvas, int32_t& Width, int32_t& Height)
{
    if (OnMeasureItem)
        OnMeasureItem(*this, ACanvas, Width, Height);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {}

TMenu::~TMenu()
{
    MarkDestroying();
    FItems.reset();
}

std::unique_ptr<TMenuItem> TMenu::CreateMenuItem()
{
    // Made without an owner, as the menu's unique_ptr alone holds the root.
    return std::make_unique<TMenuItem>(nullptr);
}

TMenuItem& TMenu::Items()
{
    // Made on first use, so that a derived menu's CreateMenuItem decides its kind.
    if (!FItems) {
        FItems = CreateMenuItem();
        FItems->FMenu = this;
    }
    return *FItems;
}

TMenuItem* TMenu::FindItem(uint32_t Value, TFindItemKind Kind)
{
    return FindIn(Items(), Value, Kind);
}

// True means that the item was found, even if it was disabled and Click did nothing.
bool TMenu::DispatchCommand(uint16_t Command)
{
    TMenuItem* Item = FindItem(Command, TFindItemKind::fkCommand);
    if (!Item)
        return false;
    Item->Click();
    return true;
}

bool TMenu::IsShortCut(TMessage& Key)
{
    TShortCut Pressed = KeyMessageShortCut(Key);
    // Must stop here: scNone would match the first item that has no shortcut.
    if (Pressed == scNone)
        return false;
    TMenuItem* Item = FindReachableShortCut(Items(), Pressed);
    return Item && ClickItemChain(*Item);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner)
{
    PopupListAdd(*this);
}

TPopupMenu::~TPopupMenu()
{
    MarkDestroying();
    PopupListRemove(*this);
}

void TPopupMenu::Popup(int32_t X, int32_t Y)
{
    // Set before OnPopup, so that the handler can already read the point.
    SetPopupPoint({X, Y});
    DoPopup(*this);
}

void TPopupMenu::DoPopup(TObject& Sender)
{
    if (OnPopup)
        OnPopup(Sender);
}

// Asks the new component to tell of its end and withdraws the request from the old one.
// Notification then clears the pointer, so it does not outlive the component.
void TPopupMenu::SetPopupComponent(TComponent* Value)
{
    if (Value == FPopupComponent)
        return;
    if (FPopupComponent)
        FPopupComponent->RemoveFreeNotification(*this);
    FPopupComponent = Value;
    if (Value)
        Value->FreeNotification(*this);
}

void TPopupMenu::Notification(TComponent& AComponent, TOperation Operation)
{
    TMenu::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && &AComponent == FPopupComponent)
        FPopupComponent = nullptr;
}

// The character after the first single "&": "R&&D &Plan" gives "P". An "&" at the very end marks
// nothing, and 0 means there is no hotkey.
char16_t GetHotkey(const std::u16string& Caption)
{
    for (size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != u'&')
            continue;
        if (Caption[I + 1] != u'&')
            return Caption[I + 1];
        ++I; // "&&" is a plain "&"
    }
    return 0;
}

// Clicks from the root down to the item. Each link's Enabled is read only after the links above
// were clicked, so a parent's OnClick can still enable or disable what lies below. A disabled link
// stops the chain and gives false.
bool ClickItemChain(TMenuItem& Item)
{
    std::vector<TMenuItem*> Chain;
    for (TMenuItem* Link = &Item; Link; Link = Link->Parent())
        Chain.insert(Chain.begin(), Link);
    for (TMenuItem* Link : Chain) {
        if (!Link->Enabled)
            return false;
        Link->Click();
    }
    return true;
}

// Takes a menu or any item in it. The result is nullptr for a menu that is not a popup, and for a
// popup component that is unset or not a control.
TControl* GetMenuPopupComponent(TComponent* MenuOrItem)
{
    TComponent* Menu = MenuOrItem;
    if (auto* Item = dynamic_cast<TMenuItem*>(MenuOrItem))
        Menu = Item->GetParentMenu();
    auto* Popup = dynamic_cast<TPopupMenu*>(Menu);
    return Popup ? dynamic_cast<TControl*>(Popup->PopupComponent()) : nullptr;
}
