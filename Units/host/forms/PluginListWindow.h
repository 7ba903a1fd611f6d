#pragma once
// The plugin list window: the scanned plugins in a sortable report list, filtered by the find
// box, with favourite boxes and preset drags. It reads only the scan results and the database,
// so the plugin manager can drive it too, through its callback.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/host/PluginScanResult.h"
#include "Units/host/forms/PluginListCallback.h"
#include "platform/vcl/Forms.h"

class TButton;
class TEdit;
class TLabel;
class TListItem;
class TListView;
class TPanel;
class TDropFileSource;

enum TPluginListActivity : uint8_t { plaNone, plaScanning, plaStoringPresets, plaFindingPresets };

enum TPluginListColumn : uint8_t {
    plcNone, plcFavorite, plcName, plcStatus, plcFormat, plcBits, plcEffect, plcPluginFilename, plcPluginPath,
    plcPresetFilename, plcVendor,
};
using TPluginListColumns = uint32_t; // bits 1 << TPluginListColumn

enum TPluginListOption : uint8_t {
    ploDragPreset = 1 << 0,
    ploShowFailed = 1 << 1,
    ploShowScannerBtn = 1 << 2,
    ploCloseOnExecuteItem = 1 << 3,
    ploAutoFocusFindEdit = 1 << 4,
};
using TPluginListOptions = uint8_t;

enum TPluginListShowType : uint8_t { pltEffect = 1 << 0, pltGenerator = 1 << 1 };
using TPluginListShowTypes = uint8_t;

class TPluginListForm : public TForm {
public:
    explicit TPluginListForm(TComponent* AOwner);
    ~TPluginListForm() override;

    void SetColumns(TPluginListColumns AColumns, int32_t SortColumn);
    void SetOptions(TPluginListOptions AOptions);
    void SetShowTypes(TPluginListShowTypes AShowTypes);
    // Not owned; its Form becomes this window.
    void SetCallback(TPluginListFormCallback* ACallback);
    // Not owned; the list's indexes are the items' data.
    void SetPluginList(const std::vector<TPluginScanResult>* AList);
    // Modal; true on OK.
    bool Execute();
    // The selected item's record; an empty one when nothing or no list item is selected.
    TPluginScanResult GetCurrentPluginInfo() const;
    // The items made anew from the list, the filter and the show rules, sorted; no callback hears it.
    void ListChanged();
    void UpdateProgressMsg(const std::u16string& Text);
    // The panel's bounds, for a panel shown inside another window; until then it fills the form.
    void SetSize(const TRect& R);
    // Pixels at 96 dpi in the display's scale (unscaled before the display metrics exist).
    static int32_t Scaled(int32_t Pixels);

    TPanel* Panel;
    TLabel* lblProgress;
    TLabel* lblFind;
    TListView* PluginListView;
    TButton* CancelScanBtn;
    TButton* SkipBtn;
    TEdit* FindEdit;
    TDropFileSource* DropFileSource;
    TButton* ShowScannerBtn;

    TPluginListActivity CurrentActivity = plaNone;
    TPluginListFormCallback* Callback = nullptr;
    int32_t CallbackDisabled = 0;
    const std::vector<TPluginScanResult>* PluginList = nullptr;
    TPluginListColumns Columns = 1534;
    TPluginListOptions Options = ploDragPreset | ploShowFailed;
    TPluginListShowTypes ShowTypes = pltEffect | pltGenerator;
    int32_t PluginListView_SortColumn = 0;
    bool PluginListView_SortDescending = false;
    // Drawn on the tooltip colour.
    TListItem* LastFoundItem = nullptr;
    std::u16string FilterText;

    // The keys reach the form first: Escape cancels, a letter or digit starts a search.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;

private:
    // Index -1: the record given directly.
    void AddItem(int32_t Index, const TPluginScanResult& Result);
    bool IsShown(const TPluginScanResult& Result) const;
    bool IsFavourite(const TPluginScanResult& Result) const;
    bool IsFailed(const TListItem& Item) const;
    void UpdateControls();
    void PanelResize();
    void SortBy(int32_t Column);
    void ConnectEvents();
    void FindEditChange();
    void ItemChecked(TListItem& Item);
    void DrawItem(TListItem& Item);
    void ListDoubleClick();
    void ListMouseMove(TShiftState Shift, int32_t X, int32_t Y);
    void DragPreset(const TListItem& Item);
    bool CallbacksEnabled() const { return Callback && CallbackDisabled == 0; }

    bool FDragging = false;
    // Detached while the list is rebuilt.
    std::function<void(TObject&, TListItem&)> FCheckedEvent;
};
