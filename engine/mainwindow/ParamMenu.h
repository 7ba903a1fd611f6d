#pragma once
// The context menu of every automatable control (the main window's WheelMenu): reset, step
// presets for envelope and arpeggiator times, solo, the control's automation, controller
// links, the value's clipboard, typing and tweaking, and for the tempo control tap tempo and
// tempo presets. It works on the event ID that the control's Tag and its place give. GUI
// thread only.
#include <cstdint>
#include <string>

#include "engine/mainwindow/ParamMenuLinks.h"
#include "engine/mainwindow/ParamMenuWindowPlaces.h"

class TComponent;
class TControl;
class TMenuItem;
class TQuickPopupMenu;
class TTamborelMainForm;

// Where a control sits, as its event ID depends on it: directly on the channel rack's
// background panel, on the mixer window (inside its track area or not), on a plugin window.
enum class TMenuTargetArea { Rack, Mixer, MixerTracks, PluginWindow, Other };

struct TMenuTargetPlace {
    TMenuTargetArea Area = TMenuTargetArea::Other;
    int32_t TrackOffset = 0;  // the current mixer track's ID offset
    TPluginWindowPlace Window;
};

// The ID that finds the control's editors and time presets, and the full one (channel and page
// folded in) that automation and links use.
struct TMenuEventIDs {
    int32_t BaseID;
    int32_t LinkID;
};

TMenuEventIDs ResolveMenuEventID(int32_t Tag, const TMenuTargetPlace& Place);
TMenuTargetPlace MenuTargetPlace(TControl& Control);

// The items of the menu at its state indexes, and the state bits.
inline constexpr int32_t FirstStateItem = 5, StateItemCount = 15;
enum : int32_t { ParamState_Disabled = 1, ParamState_Checked = 2 };

// Makes the menu's items, named as the handlers find them.
void DesignWheelMenu(TComponent& Owner, TMenuItem& Root);

class TParamMenu {
public:
    // Installs the menu's handlers and makes it every value control's menu.
    explicit TParamMenu(TTamborelMainForm& Main);
    ~TParamMenu();
    TParamMenu(const TParamMenu&) = delete;
    TParamMenu& operator=(const TParamMenu&) = delete;

    void WheelMenuPopup();
    // Item 0..14 of the state items: ParamState_ bits.
    int32_t GetParamMenuState(int32_t Item, int32_t BaseID, int32_t LinkID);
    void UpdatePasteValueCaption();

    // The current target's IDs.
    int32_t BaseID = 0x7FFFFFFF, LinkID = 0x7FFFFFFF;

    TMenuItem *ResetMenu, *TimeSetMenu, *ArpTimeSetMenu, *LoadOscShapeMenu, *SoloMenu, *Param_EditMenu,
        *Param_EditNewMenu, *Param_EditPRMenu, *Param_InitMenu, *Param_CreateAutoClipMenu, *Param_LinkMenu,
        *Param_GenLinkMenu, *Param_CopyMenu, *Param_PasteMenu, *Param_TypeInMenu, *Param_TweakMenu, *TapTempoMenu,
        *TwiceSlowerMenu;

private:
    TMenuItem* Named(const char16_t* Name) const;
    TControl* Target() const;
    void InstallHandlers();
    void N1step1Click(int32_t Tag);
    void N14step1Click(int32_t Tag);
    void ParamCtrlBtnMouseDown(bool Left);
    void ParamCtrlBtnMouseEnter();

    TTamborelMainForm& Main;
    TQuickPopupMenu& Menu;
    TPluginWindowPlaces WindowPlaces;
};

// "|^dQuick tweak " and the full name of the event (none: the main volume).
std::u16string QuickTweakHint(int32_t EventID);
