#pragma once
// The combo box: a button showing the selected item's text that opens its items as a vector
// menu along its edge (with fewer than two items a press is a plain click, OnClick). Items "-" and "-text" are separators, which cannot be selected: the
// value counts the selectable items only (the unique index), ItemIndex every item. Items may
// carry hints, flags asked for as the list opens, folders (through Delim), a sorted display
// order, and the selected one can be renamed in place.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/controls/MyTransBtn.h"
#include "Units/gui/QuickPopup.h"
#include "platform/vcl/StringList.h"

enum TCIFlag : uint8_t {
    CIDisabled = 1u << 0,
    CIHidden = 1u << 1,
    CIBreak = 1u << 2, // starts a new column
    CIChecked = 1u << 3,
    CICheckable = 1u << 4,
};
using TCIFlags = uint8_t;

using TOnAcceptEdit = std::function<void(TObject& Sender, std::u16string& Text)>;
using TOnGetItemFlags = std::function<void(TObject& Sender, int32_t ItemIndex, TCIFlags& Flags)>;

// The menu item being filled while OnGetItemFlags runs, for handlers that adjust more of it.
extern TQuickMenuItem* ComboFillMenuItem;

class TQuickCombo : public TCustomQuickBtn {
public:
    explicit TQuickCombo(TComponent* AOwner);

    const TStringList& Items() const { return FItems; }
    // Assigns the list and orders the display anew.
    void SetItems(const TStringList& Value);
    // One item's text; the display order stays as it was.
    void PutItem(int32_t Index, const std::u16string& Text);
    const TStringList& Hints() const { return FHints; }
    void SetHints(const TStringList& Value) { FHints = Value; }
    const std::string& Delim() const { return FDelim; }
    void SetDelim(std::string Value) { FDelim = std::move(Value); }

    int32_t UniqueCount() const;
    int32_t IndexToUniqueIndex(int32_t N) const;
    int32_t UniqueIndexToIndex(int32_t N) const;
    int32_t ItemIndex() const { return UniqueIndexToIndex(FValue); }
    void SetItemIndex(int32_t Index) { UpdateValue(IndexToUniqueIndex(Index), false); }
    int32_t UniqueItemIndex() const { return FValue; }
    void SetUniqueItemIndex(int32_t Value) { UpdateValue(Value, false); }
    // Between the display order and the items' own order.
    int32_t SortedToUnsorted(int32_t Pos) const;
    int32_t UnsortedToSorted(int32_t Index) const;

    void UpdateValue(int32_t NewValue, bool Change) override;
    void SetChecked(bool Value) override { TCustomQuickBtn::SetChecked(Value); }
    // Closes an open menu, or opens the list.
    void DropDown();
    // The menu items of the list under Root, each clicking OnClick.
    virtual void FillPopup(TMenuItem& Root, TNotifyEvent OnClick);
    void StartEditing();

    void WndProc(TMessage& Message) override;

    TOnAcceptEdit OnAcceptEdit;
    TOnGetItemFlags OnGetItemFlags;
    TOnOpenWindow OnOpenWindow;

protected:
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;

private:
    void ItemsChanged();
    void RebuildSortMap();
    void OpenList();
    // Selected: the item index of the value.
    void AddListItem(TQuickMenuItem& Item, int32_t Selected);
    void ItemClick(TObject& Sender);

    TStringList FItems;
    TStringList FHints;
    std::string FDelim;
    std::vector<int32_t> SortMap;
};
