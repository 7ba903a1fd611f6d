#pragma once
// The plugin and project picker's tiles and what input does to them, apart from its window:
// hovering, the keys, typing a name, the mouse, touch gestures, choosing and closing. The
// window (PlugListForm) forwards its input here in its client coordinates.
#include <cstdint>
#include <functional>
#include <string>

#include "Units/host/engine/PlugListLayout.h"
#include "Units/host/engine/PlugListLinks.h"
#include "Units/host/engine/PlugListSearch.h"
#include "engine/mixer/PluginPresetLinks.h"
#include "platform/vcl/ControlMessages.h"

class TQuickFont;

inline constexpr int32_t PluginPickerMode = 0, ProjectPickerMode = 1;
inline constexpr int32_t ModularPickerBit = 0x80;

// Targets: a new channel by the add command (-10 append, -9 insert, -8 replace), a mixer slot's
// event ID, or a channel's event ID (the channel index times 0x10000).
inline constexpr int32_t NewChannelTargetFirst = -10, NewChannelTargetLast = -8;
inline constexpr int32_t SlotEventIDFirst = 0x20000000, SlotEventIDLast = 0x3FFFFFFF;
inline constexpr int32_t ChannelEventIDLast = 0x0FFFFFFF;

struct TPluginPickerSources {
    std::u16string DatabaseFolder; // ends in "/"
    TQuickFont* Font = nullptr;    // the large font, sized per use
};

class TPlugList {
public:
    TPlugList(int32_t Mode, int32_t Target, TPlugListLinks& Links);
    ~TPlugList();
    TPlugList(const TPlugList&) = delete;
    TPlugList& operator=(const TPlugList&) = delete;

    // The plugin picker's tiles for List (-1 both, 0 generators, 1 effects, -2 both with the
    // voice effects), laid out in Area, on "All".
    void OpenPluginPicker(int32_t List, const TPluginPickerSources& Sources, const TPlugListLayoutArea& Area);
    // The project picker's tiles, on "All" (List -1), "Channels" (1) or "Patterns" (0); the
    // project's state is saved. Shift held inverts whether hovering previews.
    void OpenProjectPicker(int32_t List, TPlugItems Tiles, const TPlugListLayoutArea& Area, bool ShiftHeld);

    // Input, in client coordinates.
    void KeyDown(uint16_t Key, TShiftState Shift);
    void KeyPress(char16_t Key);
    void MouseMove(int32_t X, int32_t Y);
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
    void MouseUp();
    void MouseWheel(int32_t Delta, TShiftState Shift);
    // A horizontal pan's position in pixels since it began (Begin: it begins here).
    void Pan(int32_t X, bool Begin);
    void TwoFingerTap();

    // With no choice (Esc, a click outside, the window losing the focus).
    void Close();
    bool Closing() const { return FClosing; }

    TPlugItems PlugItems;
    int32_t Mode;   // without the modular bit
    int32_t Target;
    int32_t SelItemNum = -1;
    int32_t HitKind = 0; // 1 while a tile may be dragged
    std::u16string SearchS;
    bool EnablePreview = true;
    // Input changes the selection only once the window is fully shown.
    bool Shown = false;
    // The window starts to close: fade out (the picker is done).
    std::function<void()> OnClose;
    // Client to screen, for moving the cursor onto a tile.
    std::function<TPoint(TPoint)> ClientToScreen;
    // Pixels the pointer moves before a drag starts (the window sets the system's).
    int32_t DragThreshold = 4;
    // The window's animation glides the tiles to their places after a change of the category;
    // without it they stand there at once.
    bool Glide = false;

    const TPlugItem* CurCat() const { return FCurCat; }
    // The tile whose zone holds the point, -1 for none.
    int32_t ItemAt(int32_t X, int32_t Y) const;

private:
    void Relayout();
    void Hover(int32_t Index);
    void StepCategory(int32_t Direction);
    void MoveSelection(int32_t Step);
    void MoveCursorTo(const TPlugItem& Item);
    void SearchChanged();
    void Choose(TMouseButton Button);
    void ChoosePreset(const TPlugItem& Item, TMouseButton Button);
    void ChooseProjectItem(const TPlugItem& Item, TMouseButton Button);
    void HoverProjectItem(const TPlugItem& Item);
    void FinishClose(bool AfterChoice);
    void AddCategoryPictures(TQuickFont* Font);

    TPlugListLinks& FLinks;
    TPlugListLayoutArea FArea;
    TPlugItem* FCurCat = nullptr;
    bool FClosing = false;
    bool FModular = false;
    TPoint FDragStart{0, 0};
    bool HasChangedPlaying = false;
    int32_t FChosenPattern = -1;
    int32_t FPanStart = 0;
};
