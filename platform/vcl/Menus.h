#pragma once
// Menus as trees of items: captions, checks and radio groups, shortcuts, owner drawing, and a
// command number per item that a posted WM_COMMAND finds it by. There are no native menus:
// handles are 0, and the GUI's own windows show the items.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/MenuShortCuts.h"
#include "platform/win/WindowTree.h"

class TMenu;

class EMenuError : public Exception { using Exception::Exception; };

enum TMenuBreak : uint8_t { mbNone, mbBreak, mbBarBreak };
// maParent: as the parent item (for the root, as the menu) decides.
enum TMenuItemAutoFlag : uint8_t { maAutomatic, maManual, maParent };
using TMenuAutoFlag = TMenuItemAutoFlag;

enum TOwnerDrawStateFlag : uint16_t {
    odSelected = 0x01,
    odGrayed = 0x02,
    odDisabled = 0x04,
    odChecked = 0x08,
    odFocused = 0x10,
    odDefault = 0x20,
};
using TOwnerDrawState = uint16_t;

using TMenuDrawItemEvent = std::function<void(TObject& Sender, TCanvas& ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject& Sender, TCanvas& ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject& Sender, TCanvas& ACanvas, int32_t& Width, int32_t& Height)>;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    std::u16string Caption;
    std::u16string Hint;
    TShortCut ShortCut = scNone;
    bool Enabled = true;
    bool Default = false;
    bool AutoCheck = false;
    TMenuBreak Break = mbNone;
    int32_t ImageIndex = -1;
    int32_t HelpContext = 0;
    TMenuItemAutoFlag AutoLineReduction = maParent;

    // Lines that the line reduction hid count as hidden.
    bool Visible() const { return FVisible && !(FLineReduced && IsLine()); }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Checked() const { return FChecked; }
    // Checking a radio item unchecks the other radio items of its group among its siblings.
    void SetChecked(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    uint8_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(uint8_t Value);

    // Unique among the items that exist; the number a posted WM_COMMAND carries.
    uint16_t Command() const { return FCommand; }
    virtual HMENU GetHandle() { return 0; }

    int32_t Count() const { return int32_t(FItems.size()); }
    TMenuItem* Items(int32_t Index) const;
    TMenuItem* Parent() const { return FParent; }
    int32_t IndexOf(const TMenuItem* Item) const;
    int32_t MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
    void SetMenuIndex(int32_t Value);
    // EMenuError for an item that already has a parent or an index outside 0..Count.
    void Insert(int32_t Index, TMenuItem* Item);
    void Add(TMenuItem* Item) { Insert(Count(), Item); }
    // Takes the child out without freeing it.
    void Delete(int32_t Index);
    void Remove(TMenuItem* Item);
    // Frees every child.
    void Clear();
    // The menu whose tree this item is in, or nullptr.
    TMenu* GetParentMenu() const;

    // Enabled: the auto-check toggles, then OnClick runs.
    virtual void Click();
    // A separator: the caption begins with "-" ("-" alone a plain line, "-Text" a labelled one).
    virtual bool IsLine() const;
    // Whether a shortcut may reach the item: it and every parent visible, every parent enabled.
    virtual bool ShortCutReachable() const;

    // With line reduction in force (AutoLineReduction, down from the menu), hides the lines
    // among the children that would show nothing: plain lines with no shown item before them
    // or after them, and labelled ones with none after them, up to the next line; headings
    // stay at the top. Without it every line shows as set. True when a line changed.
    bool RethinkLines();
    TMenuItemAutoFlag GetAutoLineReduction() const;

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;
    // The owner-draw handlers: the advanced one, else the plain one; false when neither is set.
    bool DrawOwnerDrawn(TCanvas& ACanvas, const TRect& ARect, TOwnerDrawState State);
    // OnMeasureItem may change the size; without it nothing happens.
    void MeasureItem(TCanvas& ACanvas, int32_t& Width, int32_t& Height);

protected:
    // An item inserted at Position takes GroupIndex Value: earlier siblings may not have a
    // greater one (EMenuError), later ones are raised to it.
    virtual void VerifyGroupIndex(int32_t Position, uint8_t Value);

private:
    friend class TMenu;
    void TurnSiblingsOff();

    bool FVisible = true;
    bool FLineReduced = false;
    bool FChecked = false;
    bool FRadioItem = false;
    uint8_t FGroupIndex = 0;
    uint16_t FCommand;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // for the root item
    std::vector<TMenuItem*> FItems;
};

enum class TFindItemKind { fkCommand, fkShortCut };

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;

    // The root, whose children are the menu's items.
    TMenuItem& Items();
    virtual HMENU GetHandle() { return 0; }
    // Kept as set: no "&" is ever added to captions, as there is no native menu to add it in.
    TMenuAutoFlag AutoHotkeys = maAutomatic;
    // Whether RethinkLines of the items hides the lines that would show nothing.
    TMenuAutoFlag AutoLineReduction = maAutomatic;

    // Depth first, the root's children in order.
    TMenuItem* FindItem(uint32_t Value, TFindItemKind Kind);
    // Clicks the item of that command; true when there is one.
    bool DispatchCommand(uint16_t Command);
    // The first reachable item with the key message's shortcut is clicked after its parents
    // (outermost first, so that their handlers can fill it in); a disabled one on the way
    // stops the chain. True when the item itself was clicked.
    bool IsShortCut(TMessage& Key);

protected:
    // The kind of the root item (and of the items a derived menu makes).
    virtual std::unique_ptr<TMenuItem> CreateMenuItem();

private:
    std::unique_ptr<TMenuItem> FItems;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
};

enum TPopupAlignment : uint8_t { paLeft, paRight, paCenter };
enum TTrackButton : uint8_t { tbRightButton, tbLeftButton };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // Remembers the point and runs the popup step (OnPopup); the GUI's menus show themselves.
    virtual void Popup(int32_t X, int32_t Y);
    TPoint PopupPoint() const { return FPopupPoint; }
    // The control (or other component) the menu was opened for; forgotten when it is freed.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* Value);

    TPopupAlignment Alignment = paLeft;
    bool AutoPopup = true;
    TTrackButton TrackButton = tbRightButton;
    // The help asked for when no item on the way to the selection has its own.
    int32_t HelpContext = 0;
    TNotifyEvent OnPopup;

protected:
    virtual void DoPopup(TObject& Sender);
    void SetPopupPoint(TPoint Value) { FPopupPoint = Value; }
    void Notification(TComponent& AComponent, TOperation Operation) override;

private:
    TPoint FPopupPoint{};
    TComponent* FPopupComponent = nullptr;
};

// The character after the caption's single "&" ("&&" is a plain "&"), or 0.
char16_t GetHotkey(const std::u16string& Caption);

// Clicks Item's outermost ancestor first, then each level down to Item, so that handlers that
// fill sub-menus run before their items are clicked; a disabled one on the way ends it. True
// when Item itself was clicked.
bool ClickItemChain(TMenuItem& Item);

// The control a context menu was opened for: that of the popup menu, or for an item that of
// its popup menu; nullptr otherwise.
TControl* GetMenuPopupComponent(TComponent* MenuOrItem);
