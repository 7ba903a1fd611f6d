#pragma once
// The vector control in place of a window's menu bar: the top-level items of a vector popup
// menu (its MirrorMenu) as a row of upper-case titles spread over the whole width, each opening
// its sub-menu as a vector menu below (or above) it. While one is open the mouse can slide to
// another title, and the Left and Right keys the open menu cannot use move to the neighbouring
// title, as on a native menu bar.
#include <cstdint>
#include <string>
#include <vector>

#include "Units/gui/QuickControls.h"
#include "platform/vcl/Menus.h"

// Posted to the bar's own window: open the menu of title WParam.
constexpr UINT WM_OPENMENUTITLE = WM_USER + 333;

struct TNewMenuItem {
    TMenuItem* MirrorMenuItem = nullptr;
    int32_t Left = 0, Right = 0; // the title's extent in the control
    std::u16string Caption;      // upper case, without "&"
};

// Owner-drawn and sober bars paint as the normal one. Scoped: the caption bar's styles share
// the first names.
enum class TNewMenuStyle : uint8_t { CS_Normal, CS_OwnerDraw, CS_Sober, CS_Transparent };

class TNewMenu : public TQuickCustomControl {
public:
    explicit TNewMenu(TComponent* AOwner);

    TNewMenuStyle Style() const { return FStyle; }
    void SetStyle(TNewMenuStyle Value);
    TMenu* MirrorMenu() const { return FMirrorMenu; }
    // The visible top-level items become the titles.
    void SetMirrorMenu(TMenu* Value);
    // Every title its own width (the caption's with FixedWidth < 0, else FixedWidth; SepWidth
    // for separators) plus an equal share of what is left of the control's width.
    void Arrange(int32_t FixedWidth, int32_t SepWidth);
    // Opens the first menu, as the global command handler asks; nothing while a menu of the bar
    // is open or when the first title cannot be selected.
    void Execute();

    int32_t SelectedItem() const { return FSelectedItem; }
    bool InMenu() const { return FInMenu; }
    const std::vector<TNewMenuItem>& MenuItems() const { return FMenuItems; }

    TColor ExtraColor = 0; // the selected title's text; 0: the titles' own colour
    // Before a menu opens from a press on the bar (and at every move while pressed).
    TNotifyEvent OnPopup;

    void Paint() override;
    void WndProc(TMessage& Message) override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void Resize() override;
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    // False when I already is the selection or is a separator.
    bool SelectTitle(int32_t I);
    // Opens the selected title's menu and returns once it has closed.
    void OpenSelected();
    // Closes the open menu and asks for title I's instead.
    void SwitchTo(int32_t I);
    void OpenTitle(int32_t I);
    void PaintHighlight(TDIB& DIB, const TNewMenuItem& Item, size_t Index);

    TNewMenuStyle FStyle = TNewMenuStyle::CS_Normal;
    TMenu* FMirrorMenu = nullptr;
    int32_t FSelectedItem = -1;
    bool FInMenu = false;
    std::vector<TNewMenuItem> FMenuItems;
};
