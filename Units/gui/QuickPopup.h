#pragma once
// The vector popup menus of the GUI: menus built from ordinary menu items (in code or in a
// form's design) and shown by the GUI's own windows, never by native menus. This holds the
// item class with its flags, the menu with its options, the look every new menu starts from
// (DefaultMenuProp), how much the menu windows animate (MenuAnimLevel), and the routines that
// build menus in code: new items, radio groups, folder trees of file lists.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Units/base/QuickLists.h"
#include "Units/gui/PopupAlign.h"
#include "Units/gui/QuickPopup_Prop.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StringList.h"

class TQuickPopupMenuWindow;
class TQuickTimer;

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
    // item's children instead of the root's.
    void PopupEx(int32_t X, int32_t Y, TComponent* APopupComponent = nullptr, TMenuItem* StartItem = nullptr);

    TQuickPopupOptions Options() const { return FOptions; }
    void SetOptions(TQuickPopupOptions Value);
    int32_t ColumnWidth() const { return FColumnWidth; }
    void SetColumnWidth(int32_t Value) { FColumnWidth = Value; }
    // The item whose children the first window shows; nullptr while the menu is closed.
    TMenuItem* PopupItem() const { return FPopupItem; }
    void SetPopupItem(TMenuItem* Value) { FPopupItem = Value; }
    // The item being executed is executed because it was dragged out.
    bool HasDragged() const { return FHasDragged; }
    // Visible, enabled and not a separator.
    static bool IsSelectableItem(const TMenuItem& Item);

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

    // While the menu is open.
    TQuickList MenuStack; // the open windows, the first one first
    TQuickPopupMenuWindow* FirstWindow = nullptr;
    TQuickPopupMenuWindow* HoverWindow = nullptr;
    TMenuItem* FPopupItem = nullptr;
    TMenuButton ButtonDown = TMenuButton::mbNone;
    TQuickTimer* ItemTimer = nullptr;
    bool FInMenuLoop = false;
    TQuickPopupOptions FOptions = poMultiAlphaBlend | poScrollOnMouseWheel;
    int32_t FColumnWidth = 0;
    TPoint StartPoint;
    bool IgnoreFirstMouseUp = false;
    bool FHasDragged = false;
    std::unique_ptr<TDIBmp> TempDragDIB; // the dragged item's picture
    TPoint TempDragPoint;                // the mouse's hot spot in it
};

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

// Clicks Item's outermost ancestor first, then each level down to Item (so that handlers
// filling sub-menus run first); stops at a disabled one.
void ClickMenuItemChain(TMenuItem& Item);
// 0 without animations, else by what the desktop composites.
void UpdateMenuAnimLevel();
void SetPopupClickAnyOutside(TPopupMenu* Menu, bool Value);

// Works out MenuAnimLevel, makes DefaultMenuProp (fonts and display metrics first) and keeps
// both in step with the animation level and the input device type.
void InitQuickPopupUnit();
void DoneQuickPopupUnit();
