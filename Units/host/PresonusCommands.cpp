/*
 * Gives a plugin a parameter's host commands as a list and shows that list as a popup menu.
 * createParamCommands fills a list from the plugin's host entries, ItemAdded translates each entry
 * into the extension's CommandInfo, and executeCommand sends a chosen one back to the host. The
 * handler holds plain pointers to its lists, so a list that is destroyed must report itself to the
 * handler.
 */
#include "Units/host/PresonusCommands.h"

#include <algorithm>

#include "Units/host/VST3Plugin.h"
#include "Units/host/VST3Text.h"

TPresonusHostCommandHandler::~TPresonusHostCommandHandler()
{
    // Owner is cleared before the delete; otherwise the list's destructor would erase it from
    // Items in the middle of this loop.
    for (TPresonusCommandList* List : Items) {
        List->Owner = nullptr;
        delete List;
    }
}

tresult TPresonusHostCommandHandler::queryInterface(const TUID iid, void** obj)
{
    // Which interfaces are offered is decided by the plugin object, not here.
    return Plugin->QueryInterface(iid, obj);
}

ICommandList* TPresonusHostCommandHandler::createParamCommands(ParamID tag)
{
    const auto Found =
        std::find_if(Items.begin(), Items.end(), [&](TPresonusCommandList* L) { return L->ListParamID == tag; });
    TPresonusCommandList* List = Found != Items.end() ? *Found : nullptr;
    if (List) {
        // A second request for the same parameter reuses its list; without clearing, the old
        // entries would remain beside the new ones.
        List->Items->Clear();
    } else {
        List = new TPresonusCommandList(this, tag);
        Items.push_back(List);
    }
    // The entries are asked for by parameter index, so the tag is converted first.
    Plugin->AddHostParamEntries(*List->Items, Plugin->IndexOfParamID(tag));
    return List;
}

tresult TPresonusHostCommandHandler::popupCommandMenu(ICommandList* commandList, UCoord xPos, UCoord yPos,
                                                      IPlugView* plugView)
{
    // Accepts only lists this handler made and still holds. A foreign pointer is merely compared,
    // never followed.
    const auto Found = std::find(Items.begin(), Items.end(), commandList);
    if (!commandList || Found == Items.end())
        return kResultFalse;
    TPresonusCommandList* List = *Found;
    // Dropped when the owner runs the chosen entry.
    List->addRef();
    // Without a view the editor's origin is added: origin (100, 50) and position (10, 20) give
    // (110, 70).
    if (!plugView) {
        const TPoint At = Plugin->EditorOrigin();
        xPos += At.X;
        yPos += At.Y;
    }
    Plugin->Host->ParamMenuPopup(*List->Items, xPos, yPos);
    return kResultOk;
}

void TPresonusHostCommandHandler::CommandListDestroyed(TPresonusCommandList* List)
{
    Items.erase(std::remove(Items.begin(), Items.end(), List), Items.end());
}

// The cast holds because NewItem makes every item of this list a TPresonusParamMenuInfo.
void TPresonusMenuItemList::ItemAdded(int32_t, TParamMenuInfo& Item)
{
    CommandInfo& Info = static_cast<TPresonusParamMenuInfo&>(Item).Info;
    PutVST3MenuTitle(Info.title, Item.Caption);
    Info.flags = 0;
    if (Item.Flags & pmfEnabled)
        Info.flags |= kCanExecute;
    if (Item.Flags & pmfChecked)
        Info.flags |= kIsCommandChecked;
    if (Item.Flags & pmfSeparator)
        Info.flags |= kIsCommandSeparator;
}

TPresonusCommandList::TPresonusCommandList(TPresonusHostCommandHandler* SetOwner, ParamID SetParamID)
    : TVST3HostObject(1), Items(std::make_unique<TPresonusMenuItemList>(this)), Owner(SetOwner),
      ListParamID(SetParamID)
{
}

TPresonusCommandList::~TPresonusCommandList()
{
    if (Owner)
        Owner->CommandListDestroyed(this);
}

tresult TPresonusCommandList::getCommandInfo(int32_t index, CommandInfo& info)
{
    // Cleared first, so a bad index leaves an empty record instead of the caller's old content.
    info = {};
    const TParamMenuInfo* Item = Items->GetItems(index);
    if (!Item)
        return kResultFalse;
    info = static_cast<const TPresonusParamMenuInfo*>(Item)->Info;
    return kResultOk;
}

tresult TPresonusCommandList::executeCommand(int32_t index)
{
    const TParamMenuInfo* Item = Items->GetItems(index);
    if (!Item)
        return kResultFalse;
    // The entry carries its own parameter index and command, so nothing has to be looked up from
    // the list's parameter ID.
    Owner->Plugin->Host->ExecuteParamMenuEntry(Item->ParamIndex, Item->Command);
    return kResultOk;
}
