#pragma once
// Tab strips: one button per tab side by side, shaped by one of fifteen styles. The base lays
// the tabs out, gives the active and inactive tabs their looks and turns clicks and the wheel
// into a change of the active tab; where the tabs come from is left to the descendants: the
// lines of a string list here, sheets in QuickTabSelector_Sheets.
#include <cstdint>
#include <string>

#include "Units/base/QuickLists.h"
#include "Units/controls/CommonQuickControls_Bordered.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "platform/vcl/StringList.h"

enum TTabSelectorStyle : uint8_t {
    tsNormal,
    tsRoundEnds,
    tsAltNormalLeft,
    tsAltNormalRight,
    tsItalic,
    tsAltItalic,
    tsClassic,
    tsClassicClipped,
    tsAltClassic,
    tsHybridLeft,
    tsHybridRight,
    tsHybrid2Left,
    tsHybrid2Right,
    tsArrow,
    tsArrowEndless,
};

// Bit i is the i-th option.
enum TTabSelectorOption : uint32_t {
    tsFixedWidth = 1u << 0,
    tsFillWidth = 1u << 1,
    tsShowPressed = 1u << 2,
    tsLeftAlign = 1u << 3,
    tsRightAlign = 1u << 4,
    tsStayDown = 1u << 5,
    tsBottomUp = 1u << 6,
    tsActiveUp = 1u << 7,
    tsActiveNoBorder = 1u << 8,
    tsInactiveNoBorder = 1u << 9,
    tsConnectToPanel = 1u << 10,
    tsEnlargeActive = 1u << 11,
    tsAltZOrder = 1u << 12,
    tsRoughHitTest = 1u << 13,
    tsFadeAnim = 1u << 14,
};
using TTabSelectorOptions = uint32_t;

class TQuickCustomTabSelector : public TQuickBorderedControl {
public:
    explicit TQuickCustomTabSelector(TComponent* AOwner);

    // nullptr outside 0..count - 1.
    virtual TQuickBtn* GetTabBtn(int32_t Index) = 0;
    // Every tab button's OnClick.
    virtual void TabClick(TObject& Sender);
    virtual void ArrangeTabs();
    virtual void SetBtnStyle(TBtnFrameStyle Value);
    // The active tab's index.
    virtual int32_t GetValue() = 0;
    virtual void SetValue(int32_t Value) = 0;
    // Steps the active tab by Plus, wrapping around.
    virtual void NextTab(int32_t Plus) = 0;
    int32_t Value() { return GetValue(); }

    // Plain fields: the next layout uses them.
    TTabSelectorStyle Style() const { return FStyle; }
    void SetStyle(TTabSelectorStyle Value) { FStyle = Value; }
    TTabSelectorOptions Options() const { return FOptions; }
    void SetOptions(TTabSelectorOptions Value) { FOptions = Value; }
    int32_t TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int32_t Value) { FTextSpacing = Value; }
    int32_t BtnGap() const { return FBtnGap; }
    void SetBtnGap(int32_t Value) { FBtnGap = Value; }
    TQuickBorderStyle BtnBorderStyle() const { return FBtnBorderStyle; }
    void SetBtnBorderStyle(TQuickBorderStyle Value) { FBtnBorderStyle = Value; }
    TColor BtnColor() const { return FBtnColor; }
    void SetBtnColor(TColor Value) { FBtnColor = Value; }
    TColor BtnPressedColor() const { return FBtnPressedColor; }
    void SetBtnPressedColor(TColor Value) { FBtnPressedColor = Value; }
    TColor TextPressedColor() const { return FTextPressedColor; }
    void SetTextPressedColor(TColor Value) { FTextPressedColor = Value; }
    TBtnFrameStyle BtnStyle() const { return FBtnStyle; }
    int32_t MaxWidth() const { return FMaxWidth; }
    // Lays the tabs out when the limit changes.
    void SetMaxWidth(int32_t Value);

    // The button of one tab, owned by Owner, parented here, placed by the next layout.
    TQuickBtn* CreateTabBtn(TComponent* Owner, const std::u16string& Caption);
    void UpdateTabBtn(TQuickBtn& Button, bool Active);

    TColor GetBackColor() override;
    void Paint() override;
    void ChangeScale(int32_t M, int32_t D) override;
    void WndProc(TMessage& Message) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnArrange;

protected:
    bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos) override;
    int32_t TabCount() const { return FSheets.Count(); }
    bool IsVectorBtnStyle() const { return FBtnStyle >= FS_VectorTransparent; }

    // The tabs' objects in order: their buttons, or the sheets they stand for.
    TQuickList FSheets{true};

private:
    int32_t TabIndexOf(const TQuickBtn& Button);

    int32_t FTextSpacing = 10;
    int32_t FBtnGap = 0;
    int32_t FMaxWidth = 0;
    TTabSelectorStyle FStyle = tsNormal;
    TBtnFrameStyle FBtnStyle = FS_RuvFlat2;
    TQuickBorderStyle FBtnBorderStyle = bsNone;
    TTabSelectorOptions FOptions = tsShowPressed | tsStayDown;
    TColor FBtnColor = TColor(-1);
    TColor FBtnPressedColor = TColor(-1);
    TColor FTextPressedColor = TColor(-1);
};

// The strip whose tabs are the lines of a string list; its buttons are its own.
class TQuickTabSelector : public TQuickCustomTabSelector {
public:
    explicit TQuickTabSelector(TComponent* AOwner);
    ~TQuickTabSelector() override;

    TQuickBtn* GetTabBtn(int32_t Index) override;
    void TabClick(TObject& Sender) override;
    void SetBtnStyle(TBtnFrameStyle Value) override;
    int32_t GetValue() override { return FValue; }
    void SetValue(int32_t Value) override;
    void NextTab(int32_t Plus) override;
    int32_t TabIndex() const { return FValue; }
    void SetTabIndex(int32_t Value) { SetValue(Value); }

    const TStringList& Tabs() const { return FTabs; }
    // Copies the lines and makes every button anew.
    void SetTabs(const TStringList& Value);
    void RebuildTabs();

    void WndProc(TMessage& Message) override;

private:
    void FreeTabButtons();

    int32_t FValue = 0;
    TStringList FTabs;
};
