#pragma once
// The rename dialog: a one-line name with, where the caller allows them, a colour (a palette
// menu, recent and random colours) and an icon (a menu of glyph icons), and a menu of recent
// names and of the caller's preset file. Hovering a colour or an icon previews it; Return
// accepts. It also opens its colour or icon menu alone, without the dialog.
#include <cstdint>
#include <string>

#include "Units/gui/BaseVectorForm.h"

class TMenuItem;
class TQuickBtn;
class TQuickEdit;
class TQuickLabel;
class TQuickPopupMenu;
class TQuickPopupMenuWindow;
class TSysBtn;

enum TPEOption : int32_t {
    PE_SearchIcon = 1,    // the search glyph left of the name
    PE_OpenIconMenu = 2,  // only the icon menu, no dialog
    PE_Presets = 4,       // the presets button
    PE_OpenColorMenu = 8, // only the colour menu, no dialog
};
using TPEOptions = int32_t;

// Hides the colour or the icon button when given as the colour or icon.
constexpr int32_t NoNameColor = 2147483647;

class TNameEditForm : public TVNBaseVectorForm {
public:
    explicit TNameEditForm(TComponent* AOwner);

    TQuickEdit* NameEdit = nullptr;
    TQuickBtn* ColorBtn = nullptr;
    TQuickPopupMenu* ColMenu = nullptr;
    TSysBtn* OkBtn = nullptr;
    TQuickLabel* SearchLabel = nullptr;
    TSysBtn* IconBtn = nullptr;
    TQuickPopupMenu* IconMenu = nullptr;
    TQuickPopupMenu* PresetsMenu = nullptr;
    int32_t SavedColor = 0; // the colour, or the icon, in force when a menu opened
    TPEOptions PEOptions = 0;

    int32_t CurrentColor() const;
    void SetCurrentColor(int32_t Color);
    int32_t CurrentIcon() const;
    void SetCurrentIcon(int32_t Icon);
    // The menus, built for the call's colour and presets.
    void BuildIconMenu();
    void BuildColMenu();
    void BuildPresetsMenu();
    // A random colour among the two oldest recent ones and the palette.
    int32_t RandomMenuColor() const;
    // The toolkit's colour dialog, fully open at the colour in force, with sixteen custom colours
    // around its hue; a picked colour comes into force.
    void CustomColorDialog();

    void NameEditKeyDown(uint16_t& Key);
    void ColorBtnBeforePopup(TPoint& P);
    void ColorBtnMouseDown(TMouseButton Button);
    void ColMenuSelectItem(TMenuItem* Item);
    void ColMenuOpenWindow(TQuickPopupMenuWindow& Window);
    void IconMenuPopup();
    void IconMenuSelectItem(TMenuItem* Item);
    void IconMenuOpenWindow(TQuickPopupMenuWindow& Window);
    void IconBtnBeforePopup(TPoint& P);
    void PresetsMenuOpenWindow(TQuickPopupMenuWindow& Window);
    void FormActivate();
    // The menus' own items (NameEditMenuItems.cpp), measured and drawn in the menu window being
    // laid out or painted.
    void SwatchMeasure(TMenuItem& Item, int32_t& W, int32_t& H);
    void SwatchDraw(TMenuItem& Item, TRect R, bool Selected);
    static void IconMeasure(int32_t& W, int32_t& H);
    static void IconDraw(TMenuItem& Item, const TRect& R, bool Selected);

private:
    void DesignControls();
    void FormCreate();
    void ApplyPreset(TMenuItem& Item);
};

// True when the user accepted, with Name, Color and IconIndex written back (the last two only
// with their buttons). X = -1: at the mouse pointer; else the client area's left edge at X and
// the name's middle at Y (screen coordinates). TextHeight 0: 19 pixels.
bool EditNameColorIcon(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                       int32_t& IconIndex, int32_t TextHeight, TPEOptions Options);
bool EditNameColor(int32_t X, int32_t Y, const std::u16string& Caption, std::u16string& Name, int32_t& Color,
                   int32_t TextHeight, TPEOptions Options);
// EditName (Units/gui/EditName.h) from here on shows this dialog without colour and icon.
void InstallNameEditDialog();
void RemoveNameEditDialog();
