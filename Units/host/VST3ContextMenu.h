#pragma once
// A VST3 plugin's parameter context menus: the handler that makes one menu per parameter, the
// menu with the owner's entries for that parameter followed by the plugin's own, and the target
// through which the plugin runs an owner's entry it shows in a menu of its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/host/ParamMenuList.h"
#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3ViewIntf.h"

class TVST3ContextMenu;
class TVST3MenuItemList;
class TVST3Plugin;

class TVST3ComponentHandler3 : public TVST3HostObject<IComponentHandler3> {
public:
    explicit TVST3ComponentHandler3(TVST3Plugin* SetPlugin) : TVST3HostObject(1), Plugin(SetPlugin) {}
    ~TVST3ComponentHandler3() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) override;
    void ContextMenuDestroyed(TVST3ContextMenu* Menu);

    TVST3Plugin* Plugin;
    std::vector<TVST3ContextMenu*> ContextMenus;
};

// An entry of a menu with its twin for the plugin; Target holds a reference.
class TVST3ParamMenuInfo : public TParamMenuInfo {
public:
    ~TVST3ParamMenuInfo() override { SetTarget(nullptr); }
    void SetTarget(IContextMenuTarget* Value);

    IContextMenuItem Item{};
    IContextMenuTarget* Target = nullptr;
};

// The target of the owner's entries: runs one as the owner's menu would.
class TVST3ContextMenuTarget : public TVST3HostObject<IContextMenuTarget> {
public:
    explicit TVST3ContextMenuTarget(TVST3MenuItemList* SetOwner) : TVST3HostObject(1), Owner(SetOwner) {}
    tresult queryInterface(const TUID iid, void** obj) override;
    tresult executeMenuItem(int32_t tag) override;

    TVST3MenuItemList* Owner;
};

class TVST3MenuItemList : public TMenuItemList {
public:
    explicit TVST3MenuItemList(TVST3ContextMenu* SetOwner);
    ~TVST3MenuItemList() override;

    std::unique_ptr<TParamMenuInfo> NewItem() override;
    void ItemAdded(int32_t Index, TParamMenuInfo& Item) override;
    // One of the plugin's own entries.
    void AddVST3(int32_t ParamIndex, const IContextMenuItem& Item, IContextMenuTarget* ItemTarget);
    TVST3ParamMenuInfo* VST3Items(int32_t Index) const { return static_cast<TVST3ParamMenuInfo*>(GetItems(Index)); }

    TVST3ContextMenuTarget* Target;
    TVST3ContextMenu* Owner;
    int32_t FirstPluginItemIdx = 0;
};

class TVST3ContextMenu : public TVST3HostObject<IContextMenu> {
public:
    TVST3ContextMenu(TVST3ComponentHandler3* SetOwner, ParamID SetParamID);
    ~TVST3ContextMenu() override;

    tresult queryInterface(const TUID iid, void** obj) override { return AnswerOwnInterface(iid, IID_IContextMenu, obj); }
    int32_t getItemCount() override { return Items->Count(); }
    tresult getItem(int32_t index, IContextMenuItem& item, IContextMenuTarget** target) override;
    tresult addItem(const IContextMenuItem& item, IContextMenuTarget* target) override;
    tresult removeItem(const IContextMenuItem& item, IContextMenuTarget* target) override;
    tresult popup(UCoord x, UCoord y) override;

    TVST3ComponentHandler3* Owner; // nil while the handler frees it
    ParamID MenuParamID;
    std::unique_ptr<TVST3MenuItemList> Items;
};
