#pragma once
// One level of a vector popup menu on the screen: the children of one menu item in one or more
// columns, with a gutter for marks, an icon column, captions, shortcuts and sub-menu arrows,
// plain and labelled separators, a horizontal scroll bar when the columns do not fit, and small
// animations (rows sliding in, the selection nudging, the sub-menu arrow bouncing, opacity
// fades, and a fading flash of the clicked row that outlives the menu). The running menu opens,
// drives and closes these windows; what a window asks of it goes through IQuickMenuDriver.
#include <cstdint>
#include <memory>
#include <vector>

#include "Units/base/QuickLists.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/NumBarIntf.h"
#include "Units/gui/QuickPopup.h"

class TQuickPopupMenuWindow;

// What a window asks of the menu that runs it.
class IQuickMenuDriver {
public:
    // The window is under the mouse or got a selection: it becomes the hover window, the path
    // to its open sub-menu stays lit, and the opacities follow.
    virtual void HoverWindow(TQuickPopupMenuWindow& Window) = 0;
    // As by the keyboard: an item with children opens its sub-menu.
    virtual void ExecuteItem(TMenuItem& Item) = 0;
    virtual void CloseWindowsAbove(TQuickPopupMenuWindow& Window) = 0;

protected:
    ~IQuickMenuDriver() = default;
};

enum TMenuSeparatorKind : uint8_t { skNone, skPlain, skLabelled };

// One child of the shown item, hidden ones included.
struct TMenuInfo {
    TRect Bounds;      // in unscrolled window coordinates; all zero while hidden
    int32_t Column = 0;
    float ArrowAnimStep = 0; // 1 -> 0 while the sub-menu arrow bounces
    float SelAnimStep = 0;   // 0 -> 1.75 x Scale while selected, back to 0 after
    TQuickMenuItemFlags Flags = 0; // empty for items of other classes
    bool Selectable = false;
    uint8_t SeparatorKind = skNone;
};

struct TColumnInfo {
    int32_t First = 0; // the column's first item
    int32_t Width = 0;
    int32_t SepWidth = 0; // the gap after it
};

class TQuickPopupMenuWindow : public TCustomWPForm {
public:
    explicit TQuickPopupMenuWindow(TComponent* AOwner);
    ~TQuickPopupMenuWindow() override;

    // Places and sizes the window for ParentItem's children at the screen point, selects the
    // (last) Default item or else the checked one of an all-radio menu, and opens its sub-menu.
    void LayoutWindow(int32_t X, int32_t Y, TPopupAlignment Alignment);
    // The item (separators too) at a client point; nullptr over the frame or beside the rows.
    TMenuItem* ItemAtPos(int32_t X, int32_t Y);
    // ByKeyboard scrolls the item into view; Hover runs the menu's hover rule for the window.
    void SelectItem(TMenuItem* Item, bool ByKeyboard, bool Hover);
    void ScrollBarChange(TObject& Sender);
    void ScrollBarSetKnobWidth(TObject& Sender, int32_t& KnobWidth);
    void FormGesture(TObject& Sender, const TGestureEventInfo& EventInfo, bool& Handled);

    // The window's tick on the shared animation clock; false without a clock.
    bool ConnectAnimTimer();
    // Rows in motion are ticked (and repainted) until they settle; false when items do not
    // animate at this animation level.
    bool AnimateItem(TMenuItem& Item);
    // Fades towards A when the menus fade and the tick runs, else takes it at once.
    void SetTargetAlpha(int32_t A);
    // The executed item's row stays, fading out by itself, after the menu has closed: the window
    // leaves its menu, lets the mouse through and belongs to the application until it is gone.
    void StartClickFlash(TMenuItem& Item);
    // The item's row alone on the menu's background, as the click flash and a drag show it.
    std::unique_ptr<TDIBmp> PaintItemPicture(TMenuItem& Item);
    // For owner-draw handlers that animate as the built-in rows do: CurItem's steps, and the
    // window's opening step as the answer.
    float GetCurItemAnimSteps(float& ArrowAnimStep, float& SelAnimStep) const;

    // Opacity 0..255 of the window over what lies below; Blend off shows it opaque.
    int32_t Opacity() const { return FOpacity; }
    bool AlphaBlended() const { return FAlphaBlend; }
    void SetOpacity(int32_t Value, bool Blend);

    void Paint() override;
    void WndProc(TMessage& Message) override;

    INumBar* ScrollBar = nullptr; // owned by the window as a control
    TMenuItem* SelectedItem = nullptr;
    TMenuItem* PoppedUpItem = nullptr; // whose sub-menu window is open above this one
    // Hides TControl::PopupMenu: the menu this window belongs to; nullptr once it left it for
    // the click flash.
    TQuickPopupMenu* PopupMenu = nullptr;
    IQuickMenuDriver* Driver = nullptr; // the menu running the window, nullptr when none does
    bool HasGutter = false;
    bool HasSubMenus = false;
    int32_t ColumnCount = 0;
    std::vector<TColumnInfo> Columns;
    std::vector<TMenuInfo> ItemInfos;
    int32_t XOfs = 0; // horizontal scroll offset
    std::unique_ptr<TQuickList> AnimItemList = std::make_unique<TQuickList>(); // rows in motion
    float ArrowAnimSpeed = 0, SelAnimSpeed = 0, StartAnimSpeed = 0; // decay per frame
    float StartAnimStep = 0;                                        // 1 -> 0 while opening
    std::unique_ptr<TDIBmp> AnimDIB; // the flashed row
    int32_t AnimStep = 0;            // frames of the flash
    float AnimAlpha = 0;             // scale of the flash's opacity
    TRect AnimR;                     // the flashed row in the window
    bool AnimTimerActive = false;
    float CurrentAlpha = 255;
    int32_t TargetAlpha = 255;
    // The item being measured or painted, for owner-draw code.
    TColor CurBackColor = 0, CurTextColor = 0;
    TMenuItem* CurItem = nullptr;
    int32_t CurItemIndex = -1;
    int32_t GestureX = 0; // pan anchor
    TDIB* DIB = nullptr;  // the back buffer being painted
    TQuickMenuProp Prop;
    TMenuItem* ParentItem = nullptr; // whose children are shown
    int32_t SubLevel = 0;            // 0 for the first window

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;

private:
    friend class TQuickPopupMenu; // repaints and places rows
    // PaintingMenuWindow is this window while it lives.
    class TPaintingScope {
    public:
        explicit TPaintingScope(TQuickPopupMenuWindow& Window);
        ~TPaintingScope();
        TPaintingScope(const TPaintingScope&) = delete;
        TPaintingScope& operator=(const TPaintingScope&) = delete;

    private:
        TQuickPopupMenuWindow* FOuter;
    };

    // Layout.
    void FindGutterAndArrows();
    // The rows top to bottom in columns, a new one at a break or where AvailH ends; the
    // window's height without a scroll bar, and the item to select first.
    int32_t LayRows(int32_t AvailH, TMenuItem*& Initial);
    // Every column as wide as its widest row plus gutter, icons and arrows, the rows across
    // them; the width of all of them.
    int32_t SizeColumns(bool SingleColumn, int32_t& MaxColW);
    void MeasureItem(TMenuItem& Item, int32_t& W, int32_t& H);
    int32_t ScrollBarHeight() const;
    // Client area less the frame and the scroll bar, where the rows are.
    TRect ItemsArea();
    TRect ItemRowRect(int32_t Index) const { return MovedRect(ItemInfos[size_t(Index)].Bounds, -XOfs, 0); }
    void InvalidateItem(TMenuItem& Item);
    // Painting.
    void PaintItem(int32_t Index, const TRect& R);
    void PaintItemContent(TMenuItem& Item, const TMenuInfo& Info, const TRect& C, const TRect& R);
    void PaintMark(int32_t Mark, const TRectA<double>& R, int32_t Alpha);
    void PaintGutterMark(TMenuItem& Item, const TMenuInfo& Info, const TRect& R, int32_t Left);
    // Animation.
    static void AnimTimerTick(void* Window);
    void AnimTick();
    void FlashTick(int32_t Frames);
    void ApplyOpacity();

    int32_t FOpacity = 255;
    bool FAlphaBlend = false;
};

// The window being laid out or painted (owner-draw and measure handlers read its Prop).
extern TQuickPopupMenuWindow* PaintingMenuWindow;
