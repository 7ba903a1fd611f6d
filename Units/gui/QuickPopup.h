#pragma once
// The vector popup menus of the GUI: menus built from ordinary menu items (in code or in a
// form's design) and shown by the GUI's own windows, never by native menus. This holds the
// item class with its flags, the menu with its options and the showing of it (a message loop of
// its own that drives the windows by keys, mouse, touch and hover timing), the look every new
// menu starts from (DefaultMenuProp), how much the menu windows animate (MenuAnimLevel), and
// the routines that build menus in code: new items, radio groups, folder trees of file lists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Units/base/QuickLists.h"
#include "Units/gui/PopupAlign.h"
#include "Units/gui/QuickPopup_Prop.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringList.h"

class TDropFileSource;
class TQuickPopupMenuWindow;
class TQuickTimer;
namespace dragdrop {
enum TDragResult : int32_t;
}

enum TQuickMenuItemFlag : uint16_t {
    qmfNormalCaption = 0x1,    // "&" is plain text, no accelerator, never a separator line
    qmfStartEllipsis = 0x2,    // a separator's label is shortened at its start and does not widen the menu
    qmfEndEllipsis = 0x4,      // ... at its end
    qmfClickIfInvisible = 0x8, // the shortcut reaches the item under invisible or disabled parents
    qmfNoAnim = 0x10,          // no click flash
    qmfHideIfChild = 0x20,     // shown only in the top-level window
    qmfDraggable = 0x40,       // can be dragged out of the menu as files
    qmfNoClick = 0x80,         // selectable, but a click or Enter does nothing
    qmfNoClose = 0x100,        // executed by the right button, touch or pen, the menu stays open
};
using TQuickMenuItemFlags = uint16_t;

class TQuickMenuItem;
// Called for every item FillWithFileList makes, before it is inserted.
using TOnAddFileItem = std::function<void(TQuickMenuItem& Item)>;

// The high half of ImageIndex is the icon's character in the glyph font and the low half a
// gutter mark (0..11), each 0xFFFF for none; Tag is the value of radio groups and file lists.
class TQuickMenuItem : public TMenuItem {
public:
    using TMenuItem::TMenuItem;

    TQuickMenuItemFlags Flags = 0;

    // A checked radio item does nothing.
    void Click() override;
    bool IsLine() const override;
    bool ShortCutReachable() const override;

    // A new item owned by no component, under this one at Index (negative: at the end).
    TQuickMenuItem* InsertNewItem(int32_t Index, const std::u16string& Caption, TNotifyEvent OnClick);
    // The same under any item, a menu's root too.
    static TQuickMenuItem* InsertNewItem(TMenuItem& Items, int32_t Index, const std::u16string& Caption,
                                         TNotifyEvent OnClick);
    void MoveTo(TMenuItem& NewParent, int32_t Index);
    // The auto-check children keep the menu open when clicked by the right button or touch.
    void MakeAllChecksNotClose();
    // The Tag of the checked radio child of the group; 0 when none is checked.
    int32_t GetRadioValue(uint8_t GroupIndex) const;
    // Checks the first radio child of the group with that Tag; nothing when there is none.
    void SetRadioValue(uint8_t GroupIndex, int32_t Value);
    // The item under which an entry of folder DirName goes, and where (InsertIndex), making the
    // sub-menus (Mode 0), labelled separators (Mode 2 and others) or both in turn (Mode 1,
    // separators first) on the way. First: where this item's own entries start.
    TMenuItem* CreateFolderItem(std::u16string DirName, int32_t First, int32_t Mode, int32_t& InsertIndex);
    // One item per string: the file name as caption, the folder part as sub-menus or labelled
    // separators by Mode; Tag = TagOfs + index; the entry "default" (any case) is the Default one.
    void FillWithFileList(const TStringList& List, int32_t Mode, int32_t TagOfs, TNotifyEvent OnClick,
                          TOnAddFileItem OnAddItem);

protected:
    // Items may come in any group order.
    void VerifyGroupIndex(int32_t, uint8_t) override {}
};

enum TQuickPopupOption : uint8_t {
    poHideGutter = 0x1,         // no gutter unless an item needs one
    poHideSubArrows = 0x2,      // no arrow column unless an item has children
    poMultiAlphaBlend = 0x4,    // windows below the hovered one fade by AlphaDecay each
    poSingleColumn = 0x8,       // with a ColumnWidth, one column at a time, scrolled by columns
    poScrollOnMouseWheel = 0x10,
    poClickAnyOutside = 0x20,   // a click outside also reaches what it falls on, the opener too
    poEatClicks = 0x40,         // a click outside only closes the menu
};
using TQuickPopupOptions = uint8_t;

enum class TMenuButton : uint8_t { mbNone, mbLeftButton, mbRightButton };

using TOnOpenWindow = std::function<void(TObject& Sender, TQuickPopupMenuWindow& Window)>;
using TOnSelectItem = std::function<void(TObject& Sender, TMenuItem* Item)>;

class TQuickPopupMenu : public TPopupMenu {
public:
    explicit TQuickPopupMenu(TComponent* AOwner);
    ~TQuickPopupMenu() override;

    // Shows the menu at the screen point and returns once it has closed; StartItem shows that
    // item's children instead of the root's. Another open menu closes first; this one, when
    // already open, is left as it is.
    void PopupEx(int32_t X, int32_t Y, TComponent* APopupComponent = nullptr, TMenuItem* StartItem = nullptr);
    void Popup(int32_t X, int32_t Y) override { PopupEx(X, Y); }

    TQuickPopupOptions Options() const { return FOptions; }
    void SetOptions(TQuickPopupOptions Value);
    int32_t ColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(int32_t Value) { FColumnWidth = Value; }
    // The item whose children the first window shows; nullptr while the menu is closed.
    TMenuItem* PopupItem() const { return FPopupItem; }
    void SetPopupItem(TMenuItem* Value) { FPopupItem = Value; }
    // The item being executed is executed because it was dragged out.
    bool HasDragged() const { return FHasDragged; }
    // For the handler of a dragged item: drags Source's files with the item's picture under the
    // pointer; an exception of the drag counts as no drop.
    dragdrop::TDragResult ExecuteDrag(TDropFileSource& Source);
    // Visible, enabled and not a separator.
    static bool IsSelectableItem(const TMenuItem& Item);
    // Wnd is one of the open windows or lies inside one.
    bool IsMenuWindow(HWND Wnd) const;

    // Popup_Left and Popup_Top put the first window left of or above the point.
    TPopupAlign PopupAlign = Popup_Right;
    // A window is made and has its look (the place to change it), before its layout.
    TOnOpenWindow OnOpenWindow;
    TOnOpenWindow OnCloseWindow;
    // The selection changed; nullptr once the menu has closed.
    TOnSelectItem OnSelectItem;

protected:
    std::unique_ptr<TMenuItem> CreateMenuItem() override;
    void DoPopup(TObject& Sender) override;

private:
    friend class TQuickPopupMenuWindow;
    friend bool CloseActivePopupMenu();
    friend int32_t SendPopupMenuCommand(int32_t Command, int32_t Value);
    class TWindowDriver;

    // Windows (QuickPopup_Run.cpp).
    TQuickPopupMenuWindow* OpenWindow(TMenuItem& Item, int32_t X, int32_t Y, int32_t Level);
    // Closes W and those above it; nullptr: all of them. The last one ends the loop.
    void CloseWindow(TQuickPopupMenuWindow* W);
    void CloseWindowsAbove(TQuickPopupMenuWindow& W);
    TQuickPopupMenuWindow* Window(int32_t Index) const;
    TQuickPopupMenuWindow* TopWindow() const;
    // The window whose rows hold Item, and the one opened for Item's children.
    TQuickPopupMenuWindow* WindowShowing(const TMenuItem& Item) const;
    TQuickPopupMenuWindow* WindowOf(const TMenuItem& Item) const;
    // The hovered window and those above it at their own opacity, each one below a decay step
    // fainter.
    void UpdateOpacities();
    void HoverRule(TQuickPopupMenuWindow& W);
    void HoverTiming(TQuickPopupMenuWindow& W, TMenuItem& Item);
    void StartItemTimer(TMenuItem& Item);
    void StopItemTimer();
    TMenuItem* TimerItem() const;
    void ItemTimerTick();
    // Flags: the ss* mouse marks of the click (left, right, double) and its pointer marks
    // (MenuPointerFlags); none from the keyboard and the timer.
    void ExecuteItem(TMenuItem& Item, uint32_t Flags);
    void InstallHooks();
    void RemoveHooks();

    // The loop and its keys (QuickPopup_RunLoop.cpp, QuickPopup_RunKeys.cpp).
    void MenuLoop();
    void LoopMessage(TMsg& Msg);
    void ShowHelp();
    void KeyHandler(const TMsg& Msg);
    void PressKey(uint16_t Key);
    void MoveSelection(TQuickPopupMenuWindow& W, uint16_t Key);
    // Left and Right over the columns; true when an item was selected.
    bool SelectInNextColumn(TQuickPopupMenuWindow& W, int32_t D);
    void TypedLetter(TQuickPopupMenuWindow& W, char16_t Ch);
    // The mouse (QuickPopup_RunMouse.cpp).
    void MouseHandler(TMsg& Msg);
    void MouseMove(TQuickPopupMenuWindow* W, const TMsg& Msg);
    void StartDrag(TQuickPopupMenuWindow& W, TPoint P);
    void MouseWheel(const TMsg& Msg);
    void PassClickOn(const TMsg& Msg);

    // While the menu is open.
    TQuickList MenuStack; // the open windows, the first one first
    TQuickPopupMenuWindow* FirstWindow = nullptr;
    TQuickPopupMenuWindow* HoverWindow = nullptr;
    TMenuItem* FPopupItem = nullptr;
    TMenuButton ButtonDown = TMenuButton::mbNone;
    TQuickTimer* ItemTimer = nullptr; // Tag: the item it is pending for
    bool FInMenuLoop = false;
    TQuickPopupOptions FOptions = poMultiAlphaBlend | poScrollOnMouseWheel;
    int32_t FColumnWidth = 0;
    TPoint StartPoint;
    bool IgnoreFirstMouseUp = false;
    bool FHasDragged = false;
    std::unique_ptr<TDIBmp> TempDragDIB; // the dragged item's picture
    TPoint TempDragPoint;                // the mouse's hot spot in it
    std::unique_ptr<TWindowDriver> FDriver;
};

// The pointer marks of a click on a menu, from its message's extra information: ssTouch
// (0x80), ssPen (0x100), and for a pen with its button held MenuPenButtonFlag more, a mark of
// the menu's own (no shift key). A click passed on outside the menu carries them in its keys
// as 0x4000, 0x8000 and 0x10000.
constexpr uint32_t MenuPenButtonFlag = 0x200;
uint32_t MenuPointerFlags(LPARAM ExtraInfo);

// The open vector menu (one at a time in the process), or nullptr.
TQuickPopupMenu* GetActivePopupMenu();
// Closes the open menu's windows, which ends its loop; false when none was open.
bool CloseActivePopupMenu();
// The menu bar showing the open menu, or nullptr: the open menu hands it the Left and Right
// keys it cannot use and the mouse moves over the bar's window.
void SetActiveMenuBar(TControl* Bar);
// A numbered global command of the controller surfaces as a key press in the open menu: 0, 1,
// 3 and 7 move down for a positive Value and up for a negative one; with a positive Value 10
// is Enter, 11 Escape, 13 and 40 Up, 14 and 41 Down, 42 Left, 43 Right. 1 when a menu is open
// and the command is one of these (even when it does nothing), else 0.
int32_t SendPopupMenuCommand(int32_t Command, int32_t Value);

// The look every menu's first window copies; other code changes it for all (skin colours,
// the border of the animation level, a button's width while it opens its menu). Null outside
// InitQuickPopupUnit .. DoneQuickPopupUnit.
extern TQuickMenuProp* DefaultMenuProp;
// 0: no animation, 1: without fades (no compositing interface), 2: with fades.
extern int32_t MenuAnimLevel;
// Unscaled pixels kept free between menu windows and the work area's edges.
extern TRect MenuScreenMargins;
// The text between an entry's folder part and its name in FillWithFileList; empty: no
// folders. With "\" a "/" counts too, as our paths use it.
extern std::string FileListFolderDelim;

// What a caption makes of an item: 0 an ordinary one, 1 a plain separator line ("-"), 2 a
// separator line titled with the text after the "-".
int32_t IsMenuSeparatorCaption(std::u16string_view Caption);

// Clicks Item's outermost ancestor first, then each level down to Item (so that handlers
// filling sub-menus run first); stops at a disabled one.
void ClickMenuItemChain(TMenuItem& Item);
// 0 without animations, else by what the desktop composites.
void UpdateMenuAnimLevel();
void SetPopupClickAnyOutside(TPopupMenu* Menu, bool Value);

// Works out MenuAnimLevel, makes DefaultMenuProp (fonts and display metrics first) and keeps
// both in step with the animation level and the input device type; the control bases learn
// of open menus from here on.
void InitQuickPopupUnit();
void DoneQuickPopupUnit();
