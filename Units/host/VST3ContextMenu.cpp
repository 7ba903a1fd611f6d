/*
 * Builds and shows the context menu of a plugin parameter, mixing host entries with those the
 * plugin adds. createContextMenu finds or makes the menu for a parameter ID, fills in the host
 * entries and hands it out; addItem then appends the plugin's own and popup shows the result. Host
 * entries carry the list's own target, whose executeMenuItem runs them in the host, while plugin
 * entries carry the target the plugin gave. The handler lists the menus without holding a
 * reference to them.
 */
#include "Units/host/VST3ContextMenu.h"

#include <algorithm>

#include "Units/host/VST3Plugin.h"
#include "Units/host/VST3Text.h"

TVST3ComponentHandler3::~TVST3ComponentHandler3()
{
    for (TVST3ContextMenu* Menu : ContextMenus) {
        // Cut first, so that the menu's destructor does not erase from the vector this loop is
        // walking.
        Menu->Owner = nullptr;
        delete Menu;
    }
}

tresult TVST3ComponentHandler3::queryInterface(const TUID iid, void** obj) { return Plugin->QueryInterface(iid, obj); }

IContextMenu* TVST3ComponentHandler3::createContextMenu(IPlugView* plugView, const ParamID* paramID)
{
    if (!plugView || !paramID)
        return nullptr;
    const auto Found = std::find_if(ContextMenus.begin(), ContextMenus.end(),
                                    [&](TVST3ContextMenu* M) { return M->MenuParamID == *paramID; });
    TVST3ContextMenu* Menu = Found != ContextMenus.end() ? *Found : nullptr;
    if (!Menu) {
        Menu = new TVST3ContextMenu(this, *paramID);
        ContextMenus.push_back(Menu);
    }
    // A menu found again for the same parameter is emptied, so that entries of its last use do not
    // pile up.
    Menu->Items->Clear();
    Plugin->AddHostParamEntries(*Menu->Items, Plugin->IndexOfParamID(*paramID));
    Menu->Items->FirstPluginItemIdx = Menu->Items->Count();
    Menu->addRef();
    return Menu;
}

void TVST3ComponentHandler3::ContextMenuDestroyed(TVST3ContextMenu* Menu)
{
    ContextMenus.erase(std::remove(ContextMenus.begin(), ContextMenus.end(), Menu), ContextMenus.end());
}

void TVST3ParamMenuInfo::SetTarget(IContextMenuTarget* Value)
{
    // The new target is counted before the old one is dropped: setting the same target again could
    // otherwise free it in between.
    if (Value)
        Value->addRef();
    if (Target)
        Target->release();
    Target = Value;
}

tresult TVST3ContextMenuTarget::queryInterface(const TUID iid, void** obj)
{
    if (TUIDToGUID(iid) != IID_IContextMenuTarget) {
        *obj = nullptr;
        return kResultFalse;
    }
    addRef();
    *obj = static_cast<IContextMenuTarget*>(this);
    return kResultOk;
}

tresult TVST3ContextMenuTarget::executeMenuItem(int32_t tag)
{
    for (int32_t I = 0; I < Owner->Count(); ++I) {
        const TParamMenuInfo* Item = Owner->GetItems(I);
        // A plugin's entry may bear the same tag, so only a host entry counts as a match.
        if (Item->Command == tag && (Item->Flags & pmfHostEntry)) {
            Owner->Owner->Owner->Plugin->Host->ExecuteParamMenuEntry(Item->ParamIndex, Item->Command);
            return kResultOk;
        }
    }
    return kResultFalse;
}

TVST3MenuItemList::TVST3MenuItemList(TVST3ContextMenu* SetOwner)
    : Target(new TVST3ContextMenuTarget(this)), Owner(SetOwner)
{
}

TVST3MenuItemList::~TVST3MenuItemList()
{
    // The entries hold references to the target.
    Clear();
    Target->release();
}

std::unique_ptr<TParamMenuInfo> TVST3MenuItemList::NewItem() { return std::make_unique<TVST3ParamMenuInfo>(); }

void TVST3MenuItemList::ItemAdded(int32_t, TParamMenuInfo& Item)
{
    // The cast relies on NewItem, which makes the entries as TVST3ParamMenuInfo.
    auto& Entry = static_cast<TVST3ParamMenuInfo&>(Item);
    PutVST3MenuTitle(Entry.Item.name, Item.Caption);
    Entry.Item.tag = Item.Command;
    Entry.Item.flags = 0;
    if (!(Item.Flags & pmfEnabled))
        Entry.Item.flags |= kIsDisabled;
    if (Item.Flags & pmfChecked)
        Entry.Item.flags |= kIsChecked;
    if (Item.Flags & pmfSeparator)
        Entry.Item.flags |= kIsSeparator;
    Entry.SetTarget(Item.Flags & pmfHostEntry ? Target : nullptr);
}

void TVST3MenuItemList::AddVST3(int32_t ParamIndex, const IContextMenuItem& Item, IContextMenuTarget* ItemTarget)
{
    int32_t Flags = Item.flags & kIsDisabled ? 0 : pmfEnabled;
    if (Item.flags & kIsChecked)
        Flags |= pmfChecked;
    if (Item.flags & kIsSeparator)
        Flags |= pmfSeparator;
    // Checked before the entry is added: with three host entries the count is 3 for the first
    // plugin entry and 4 for the next, which goes unmarked.
    if (Count() == FirstPluginItemIdx)
        Flags |= pmfFirstPluginEntry;
    const int32_t Index = AddItem(ParamIndex, Item.tag, std::u16string(VST3TextView(Item.name)), Flags);
    if (TVST3ParamMenuInfo* Added = VST3Items(Index))
        Added->SetTarget(ItemTarget);
}

// The count starts at 0 because createContextMenu adds the caller's reference itself.
TVST3ContextMenu::TVST3ContextMenu(TVST3ComponentHandler3* SetOwner, ParamID SetParamID)
    : TVST3HostObject(0), Owner(SetOwner), MenuParamID(SetParamID), Items(std::make_unique<TVST3MenuItemList>(this))
{
}

TVST3ContextMenu::~TVST3ContextMenu()
{
    if (Owner)
        Owner->ContextMenuDestroyed(this);
}

tresult TVST3ContextMenu::getItem(int32_t index, IContextMenuItem& item, IContextMenuTarget** target)
{
    // Both outputs are cleared before the index is checked, so a bad index leaves no stale entry
    // or target behind.
    item = {};
    if (target)
        *target = nullptr;
    const TVST3ParamMenuInfo* Entry = Items->VST3Items(index);
    if (!Entry)
        return kInvalidArgument;
    item = Entry->Item;
    if (target)
        *target = Entry->Target;
    return kResultOk;
}

tresult TVST3ContextMenu::addItem(const IContextMenuItem& item, IContextMenuTarget* target)
{
    Items->AddVST3(Owner->Plugin->IndexOfParamID(MenuParamID), item, target);
    return kResultOk;
}

tresult TVST3ContextMenu::removeItem(const IContextMenuItem& item, IContextMenuTarget*)
{
    for (int32_t I = 0; I < Items->Count(); ++I)
        if (Items->GetItems(I)->Command == item.tag) {
            Items->Delete(I);
            return kResultOk;
        }
    return kResultFalse;
}

tresult TVST3ContextMenu::popup(UCoord x, UCoord y)
{
    // Dropped when the owner runs the chosen entry.
    addRef();
    // The plugin's x and y count from its editor's origin, which is added before the host gets the
    // position.
    const TPoint At = Owner->Plugin->EditorOrigin();
    Owner->Plugin->Host->ParamMenuPopup(*Items, x + At.X, y + At.Y);
    return kResultOk;
}
