#pragma once
// The tab strip as a page switch: each tab stands for a sheet, and the selector shows the
// active sheet and hides the others. A sheet joins a selector by its Selector property and
// leaves when that is cleared or the sheet goes; its tab button is the sheet's own, parented in
// the selector. Vector sheets slide into place with a cross-fade (QuickTabSelector_VectorSheet).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/QuickTabSelector.h"

class TDIB;
class TQuickSheetSelector;

struct TQuickSheetProps {
    TQuickBtn* FSelectBtn = nullptr;
    std::u16string FBtnHint;
    int32_t FSheetIndex = 0;
    TQuickSheetSelector* FSelector = nullptr;
};

using TSLChanging = std::function<void(TObject& Sender, TQuickCustomControl*& Value)>;

class TQuickSheetSelector : public TQuickCustomTabSelector {
public:
    explicit TQuickSheetSelector(TComponent* AOwner);
    ~TQuickSheetSelector() override;

    TQuickBtn* GetTabBtn(int32_t Index) override;
    void TabClick(TObject& Sender) override;
    void ArrangeTabs() override;
    int32_t GetValue() override;
    void SetValue(int32_t Value) override;
    void NextTab(int32_t Plus) override;

    // The sheets in tab order.
    const TQuickList& Sheets() const { return FSheets; }
    TQuickCustomControl* Sheet(int32_t Index) const;
    TQuickCustomControl* ActiveSheet() const { return FActiveSheet; }
    void SetActiveSheet(TQuickCustomControl* Value);
    int32_t ActiveSheetNum() { return GetValue(); }
    void SetActiveSheetNum(int32_t Value) { SetValue(Value); }
    // The first enabled sheet from NewValue on (from 0 when outside the list), wrapping around.
    void SetActiveSheetNum_Safe(int32_t NewValue);
    // Layouts asked for meanwhile run once at EndUpdate.
    void BeginUpdate() { FNoUpdate = 1; }
    void EndUpdate();

    // A sheet joins (Removing false) or leaves.
    void UpdateSheetList(TQuickCustomControl& Sheet, bool Removing);
    // nullptr for a control that is no sheet.
    static TQuickSheetProps* GetSheetProps(TControl& Control);

    TSLChanging OnChanging;

protected:
    void Loaded() override;

private:
    // Mode +-2 shows the sheet, +-1 hides it; the sign is the change's direction.
    static void ShowSheet(TQuickCustomControl& Sheet, TQuickCustomControl* Previous, int32_t Mode);

    TQuickCustomControl* FActiveSheet = nullptr;
    int32_t FNoUpdate = 0;
};

// What both kinds of sheet do alike: joining and leaving through the Selector property, the
// tab following the caption and the enabled state, the tab button going on its own.
void SetSheetSelector(TQuickCustomControl& Sheet, TQuickSheetProps& Props, TQuickSheetSelector* Value);
// After the inherited handling of a sheet's message.
void SheetMessageHandled(TQuickCustomControl& Sheet, const TQuickSheetProps& Props, const TMessage& Message);
void ForgetFreedSheetButton(TQuickSheetProps& Props, const TComponent& AComponent, TOperation Operation);

// A plain bordered page.
class TQuickSheet : public TQuickBorderedControl {
public:
    explicit TQuickSheet(TComponent* AOwner);
    ~TQuickSheet() override;

    TQuickSheetSelector* Selector() const { return Props.FSelector; }
    void SetSelector(TQuickSheetSelector* Value);
    int32_t SheetIndex() const { return Props.FSheetIndex; }
    void SetSheetIndex(int32_t Value) { Props.FSheetIndex = Value; }
    const std::u16string& BtnHint() const { return Props.FBtnHint; }
    void SetBtnHint(const std::u16string& Value) { Props.FBtnHint = Value; }

    void Paint() override;
    void WndProc(TMessage& Message) override;

    TQuickSheetProps Props;

protected:
    void Notification(TComponent& AComponent, TOperation Operation) override;
};

// A vector panel page that slides in and cross-fades over the page it replaces.
class TVectorSheet : public TVectorPanel {
public:
    explicit TVectorSheet(TComponent* AOwner);
    ~TVectorSheet() override;

    TQuickSheetSelector* Selector() const { return Props.FSelector; }
    void SetSelector(TQuickSheetSelector* Value);
    int32_t SheetIndex() const { return Props.FSheetIndex; }
    void SetSheetIndex(int32_t Value) { Props.FSheetIndex = Value; }
    const std::u16string& BtnHint() const { return Props.FBtnHint; }
    void SetBtnHint(const std::u16string& Value) { Props.FBtnHint = Value; }

    void AnimateSheet(TQuickCustomControl* Previous, int32_t Mode);
    void UpdateCaptionRect() override;
    void Paint() override;
    void WndProc(TMessage& Message) override;

    float AnimStep = 0;
    int32_t AnimOfs = 0;
    int32_t AnimTo = 0;
    TNotifyEvent OnVisibleChanged;
    std::unique_ptr<TDIB> AnimSheetDIB;
    int32_t AnimSheetAlpha = 0;
    int32_t AnimSheetOfs = 0;
    TQuickSheetProps Props;

protected:
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    void SheetAnimTick();
    static void AnimTick(void* Self) { static_cast<TVectorSheet*>(Self)->SheetAnimTick(); }
    bool CanAnimate();
    void TakeSnapshot();
};
