#pragma once
// The entries of a parameter's context menu as they pass between a hosted plugin, its owner's
// host and the owner's popup menu. Plugin kinds derive the list to keep a twin of each entry
// on the plugin's side.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// TParamMenuInfo.Flags
enum : int32_t {
    pmfEnabled = 1,
    pmfSeparator = 2,
    pmfChecked = 4,
    pmfHostEntry = 8,        // the owner's own: running it calls the host's ExecuteParamMenuEntry
    pmfFirstPluginEntry = 16, // the first the plugin added after the owner's entries
};

class TParamMenuInfo {
public:
    virtual ~TParamMenuInfo() = default;
    int32_t ParamIndex = 0;
    int32_t Command = 0; // the host's menu index for an owner's entry, the plugin's tag for its own
    std::u16string Caption;
    int32_t Flags = 0;
};

class TMenuItemList {
public:
    TMenuItemList() = default;
    virtual ~TMenuItemList();
    TMenuItemList(const TMenuItemList&) = delete;
    TMenuItemList& operator=(const TMenuItemList&) = delete;

    // The entry a descendant keeps; none makes AddItem answer -1.
    virtual std::unique_ptr<TParamMenuInfo> NewItem();
    // Descendants fill their twin from the generic fields here.
    virtual void ItemAdded(int32_t Index, TParamMenuInfo& Item);

    // The new entry's index, or -1.
    int32_t AddItem(int32_t SetParamIndex, int32_t SetCommand, const std::u16string& SetCaption, int32_t SetFlags);
    // An index outside the list changes nothing.
    void Delete(int32_t Index);
    void Clear();
    // nullptr outside the list.
    TParamMenuInfo* GetItems(int32_t Index) const;
    int32_t Count() const { return int32_t(FItems.size()); }

private:
    std::vector<std::unique_ptr<TParamMenuInfo>> FItems;
};
