#pragma once
// Menu shortcuts: a key with its modifiers in one 16-bit value, its text as menus show it
// ("Shift+Ctrl+Ins"), and the form's dispatch of a key to the menus it owns.
#include <cstdint>
#include <string>

#include "platform/vcl/Component.h"
#include "platform/vcl/ControlMessages.h"

// The virtual key in the low byte, the modifiers above; 0 is no shortcut.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(uint16_t Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift);
// The modifiers in the order Shift, Ctrl, Alt, then the key's name; empty for no shortcut or
// a key without a name.
std::u16string ShortCutToText(TShortCut ShortCut);
// The shortcut a WM_KEYDOWN or WM_SYSKEYDOWN (or their CN_ forms) stands for: Shift and Ctrl
// as the thread's key state has them, Alt from the message's context bit.
TShortCut KeyMessageShortCut(const TMessage& Key);

// A form's key goes to the menus the form owns, in the order they were made; the first one
// with a reachable, enabled item for it clicks that item. True when one did.
bool DispatchMenuShortCut(TComponent& Form, TMessage& Key);
