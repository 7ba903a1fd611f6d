/*
 * Converts between a key with its modifiers, the packed TShortCut and the text shown in menus, and
 * offers key messages to a form's menus. KeyMessageShortCut packs a pressed key through the same
 * ShortCut function as other callers, so a menu can find its item by plain comparison.
 */
#include "platform/vcl/MenuShortCuts.h"

#include "platform/vcl/Menus.h"
#include "platform/win/Keyboard.h"

namespace {

struct TShortCutKeyName {
    uint16_t Key;
    const char16_t* Name;
};

// Keys whose names are not their characters.
constexpr TShortCutKeyName ShortCutKeyNames[] = {
    {0x08, u"BkSp"}, {0x09, u"Tab"}, {0x0D, u"Enter"}, {0x1B, u"Esc"}, {0x20, u"Space"}, {0x21, u"PgUp"},
    {0x22, u"PgDn"}, {0x23, u"End"}, {0x24, u"Home"}, {0x25, u"Left"}, {0x26, u"Up"}, {0x27, u"Right"},
    {0x28, u"Down"}, {0x2D, u"Ins"}, {0x2E, u"Del"}, {0x6A, u"Num *"}, {0x6B, u"Num +"}, {0x6D, u"Num -"},
    {0x6E, u"Num Del"}, {0x6F, u"Num /"}, {0xBA, u";"}, {0xBB, u"="}, {0xBC, u","}, {0xBD, u"-"},
    {0xBE, u"."}, {0xBF, u"/"}, {0xC0, u"`"}, {0xDB, u"["}, {0xDC, u"\\"}, {0xDD, u"]"}, {0xDE, u"'"},
};

// Letters and digits are their own names; otherwise 0x65 gives "Num 5" and VK_F1 + 11 gives "F12".
// An empty result means the key has no name.
std::u16string ShortCutKeyName(uint16_t Key)
{
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return std::u16string(1, char16_t(Key));
    if (Key >= 0x60 && Key <= 0x69) // the number pad's digits
        return u"Num " + std::u16string(1, char16_t('0' + Key - 0x60));
    if (Key >= VK_F1 && Key < VK_F1 + 24) {
        std::u16string Name = u"F";
        for (char C : std::to_string(Key - VK_F1 + 1))
            Name += char16_t(C);
        return Name;
    }
    for (const TShortCutKeyName& N : ShortCutKeyNames)
        if (N.Key == Key)
            return N.Name;
    return {};
}

} // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift)
{
    // A key above 0xFF would run into the modifier bits, so it gives no shortcut at all.
    if (Key & 0xFF00)
        return scNone;
    TShortCut Result = Key;
    if (Shift & ssShift)
        Result |= scShift;
    if (Shift & ssCtrl)
        Result |= scCtrl;
    if (Shift & ssAlt)
        Result |= scAlt;
    return Result;
}

// The reverse of ShortCut; scNone gives key 0 without modifiers.
void ShortCutToKey(TShortCut ShortCut, uint16_t& Key, TShiftState& Shift)
{
    Key = ShortCut & 0xFF;
    Shift = 0;
    if (ShortCut & scShift)
        Shift |= ssShift;
    if (ShortCut & scCtrl)
        Shift |= ssCtrl;
    if (ShortCut & scAlt)
        Shift |= ssAlt;
}

std::u16string ShortCutToText(TShortCut ShortCut)
{
    std::u16string Name = ShortCutKeyName(ShortCut & 0xFF);
    // Without a key name the modifiers are dropped too, so no bare "Ctrl+" appears. As an example
    // with a name, 0x602D has scShift, scCtrl and key 0x2D and gives "Shift+Ctrl+Ins".
    if (Name.empty())
        return {};
    std::u16string Text;
    if (ShortCut & scShift)
        Text += u"Shift+";
    if (ShortCut & scCtrl)
        Text += u"Ctrl+";
    if (ShortCut & scAlt)
        Text += u"Alt+";
    return Text + Name;
}

TShortCut KeyMessageShortCut(const TMessage& Key)
{
    // Masked to Shift and Ctrl, so that Alt comes from the message alone.
    TShiftState Shift = KeyboardStateToShiftState() & (ssShift | ssCtrl);
    if (Key.LParam & (LPARAM(1) << 29)) // the context code: Alt was held
        Shift |= ssAlt;
    return ShortCut(uint16_t(Key.WParam & 0xFF), Shift);
}

bool DispatchMenuShortCut(TComponent& Form, TMessage& Key)
{
    // Components that are not menus are passed over, and the first menu that acts on the key ends
    // the search.
    for (int32_t I = 0; I < Form.ComponentCount(); ++I)
        if (auto* Menu = dynamic_cast<TMenu*>(Form.Components(I)); Menu && Menu->IsShortCut(Key))
            return true;
    return false;
}
