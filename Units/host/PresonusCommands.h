/*
 * A handler points to its command lists, each command list owns one item list, and each item
 * carries a finished CommandInfo beside the host's own entry. The pointers back, from item list to
 * command list and from command list to handler, own nothing. A command list's destructor uses its
 * pointer to sign off from the handler.
 */
#pragma once
// The parameter command lists of the PreSonus extension: the handler makes one list per
// parameter with the owner's entries for it and shows it in the owner's popup menu.
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/host/ParamMenuList.h"
#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3ViewIntf.h"

class TPresonusCommandList;
class TVST3Plugin;

class TPresonusHostCommandHandler : public TVST3HostObject<IHostCommandHandler> {
public:
    explicit TPresonusHostCommandHandler(TVST3Plugin* SetPlugin) : TVST3HostObject(1), Plugin(SetPlugin) {}
    ~TPresonusHostCommandHandler() override;

    tresult queryInterface(const TUID iid, void** obj) override;
    ICommandList* createParamCommands(ParamID tag) override;
    tresult popupCommandMenu(ICommandList* commandList, UCoord xPos, UCoord yPos, IPlugView* plugView) override;
    void CommandListDestroyed(TPresonusCommandList* List);

    TVST3Plugin* Plugin;
    // At most one list per parameter ID. A list takes itself out when it is destroyed; those left
    // are deleted with the handler.
    std::vector<TPresonusCommandList*> Items;
};

// Holds the translated form, so that getCommandInfo only has to copy it.
class TPresonusParamMenuInfo : public TParamMenuInfo {
public:
    CommandInfo Info{};
};

class TPresonusMenuItemList : public TMenuItemList {
public:
    explicit TPresonusMenuItemList(TPresonusCommandList* SetOwner) : Owner(SetOwner) {}
    // ItemAdded and getCommandInfo cast items to this type without a check, so no other type may
    // be made here.
    std::unique_ptr<TParamMenuInfo> NewItem() override { return std::make_unique<TPresonusParamMenuInfo>(); }
    void ItemAdded(int32_t Index, TParamMenuInfo& Item) override;

    TPresonusCommandList* Owner;
};

class TPresonusCommandList : public TVST3HostObject<ICommandList> {
public:
    TPresonusCommandList(TPresonusHostCommandHandler* SetOwner, ParamID SetParamID);
    ~TPresonusCommandList() override;

    tresult queryInterface(const TUID iid, void** obj) override { return AnswerOwnInterface(iid, IID_ICommandList, obj); }
    int32_t getCommandCount() override { return Items->Count(); }
    tresult getCommandInfo(int32_t index, CommandInfo& info) override;
    tresult executeCommand(int32_t index) override;

    std::unique_ptr<TPresonusMenuItemList> Items;
    TPresonusHostCommandHandler* Owner; // nil while the handler frees it
    // The key by which createParamCommands finds a list to reuse.
    ParamID ListParamID;
};
