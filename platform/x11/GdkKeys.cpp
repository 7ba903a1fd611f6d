/*
 * Maps GDK key values to Windows virtual-key codes and finds the character a virtual key types in
 * the current keymap. VirtualKeyOf tries contiguous ranges first, then shifted digits, then a
 * table. KeymapCharacter uses it in reverse: it searches the keycodes for one whose key values map
 * to the wanted code, then has GDK translate that keycode with the modifiers. A change to the
 * mapping therefore changes both directions.
 */
#include "platform/x11/GdkKeys.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

#include "platform/win/Keyboard.h"

namespace gdkdesk {

namespace {

// One key value to one code. Several key values may share a code, as both characters of a
// punctuation key do, since a virtual key names the key and not what it types.
struct TKeyName {
    unsigned KeyVal;
    uint16_t VirtualKey;
};

// Keys whose code does not follow from a range.
constexpr TKeyName Named[] = {
    {GDK_KEY_BackSpace, VK_BACK},           {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},         {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},          {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},              {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Shift_L, VK_SHIFT},            {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},        {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},               {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},              {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Pause, 0x13},                  {GDK_KEY_Page_Up, 0x21},
    {GDK_KEY_Page_Down, 0x22},              {GDK_KEY_End, 0x23},
    {GDK_KEY_Home, 0x24},                   {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},                    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},                {GDK_KEY_Print, 0x2C},
    {GDK_KEY_Insert, 0x2D},                 {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_KP_Delete, VK_DELETE},         {GDK_KEY_Super_L, 0x5B},
    {GDK_KEY_Super_R, 0x5C},                {GDK_KEY_Menu, 0x5D},
    {GDK_KEY_KP_Multiply, 0x6A},            {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Subtract, 0x6D},            {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},              {GDK_KEY_Num_Lock, 0x90},
    {GDK_KEY_Scroll_Lock, 0x91},            {GDK_KEY_semicolon, 0xBA},
    {GDK_KEY_colon, 0xBA},                  {GDK_KEY_equal, 0xBB},
    {GDK_KEY_plus, 0xBB},                   {GDK_KEY_comma, 0xBC},
    {GDK_KEY_less, 0xBC},                   {GDK_KEY_minus, 0xBD},
    {GDK_KEY_underscore, 0xBD},             {GDK_KEY_period, 0xBE},
    {GDK_KEY_greater, 0xBE},                {GDK_KEY_slash, 0xBF},
    {GDK_KEY_question, 0xBF},               {GDK_KEY_grave, 0xC0},
    {GDK_KEY_asciitilde, 0xC0},             {GDK_KEY_bracketleft, 0xDB},
    {GDK_KEY_braceleft, 0xDB},              {GDK_KEY_backslash, 0xDC},
    {GDK_KEY_bar, 0xDC},                    {GDK_KEY_bracketright, 0xDD},
    {GDK_KEY_braceright, 0xDD},             {GDK_KEY_apostrophe, 0xDE},
    {GDK_KEY_quotedbl, 0xDE},               {GDK_KEY_AudioMute, VK_VOLUME_MUTE},
    {GDK_KEY_AudioLowerVolume, VK_VOLUME_DOWN}, {GDK_KEY_AudioRaiseVolume, VK_VOLUME_UP},
    {GDK_KEY_AudioNext, VK_MEDIA_NEXT_TRACK}, {GDK_KEY_AudioPrev, VK_MEDIA_PREV_TRACK},
    {GDK_KEY_AudioStop, VK_MEDIA_STOP},     {GDK_KEY_AudioPlay, VK_MEDIA_PLAY_PAUSE},
    {GDK_KEY_AudioPause, VK_MEDIA_PLAY_PAUSE},
};

} // namespace

// Returns 0 for a key value with no code here. Shift makes no difference to letters: both "c" and
// "C" give 'A' + 2, which is 'C'.
uint16_t VirtualKeyOf(unsigned KeyVal)
{
    if (KeyVal >= GDK_KEY_a && KeyVal <= GDK_KEY_z)
        return uint16_t('A' + (KeyVal - GDK_KEY_a));
    if (KeyVal >= GDK_KEY_A && KeyVal <= GDK_KEY_Z)
        return uint16_t('A' + (KeyVal - GDK_KEY_A));
    if (KeyVal >= GDK_KEY_0 && KeyVal <= GDK_KEY_9)
        return uint16_t('0' + (KeyVal - GDK_KEY_0));
    // Keypad digits have codes of their own, apart from the top row: keypad 7 gives 0x67, while
    // the 7 above the letters gives '7'.
    if (KeyVal >= GDK_KEY_KP_0 && KeyVal <= GDK_KEY_KP_9)
        return uint16_t(0x60 + (KeyVal - GDK_KEY_KP_0));
    // Both sides are contiguous, so F5 becomes VK_F1 + 4.
    if (KeyVal >= GDK_KEY_F1 && KeyVal <= GDK_KEY_F24)
        return uint16_t(VK_F1 + (KeyVal - GDK_KEY_F1));
    // Shifted digits on a US keyboard name their digit key.
    constexpr char ShiftedDigits[] = ")!@#$%^&*(";
    // The position in the string is the digit: '%' stands at index 5 and gives '5'. Key values of
    // ASCII characters equal their character codes, so they compare directly.
    for (int Digit = 0; Digit < 10; ++Digit)
        if (KeyVal == unsigned(ShiftedDigits[Digit]))
            return uint16_t('0' + Digit);
    for (const TKeyName& K : Named)
        if (K.KeyVal == KeyVal)
            return K.VirtualKey;
    return 0;
}

// Letter and digit codes equal their ASCII capitals and digits, hence the plain ranges. Keypad
// digits, function keys and punctuation give false.
bool CoreTranslates(uint16_t VirtualKey)
{
    return (VirtualKey >= 'A' && VirtualKey <= 'Z') || (VirtualKey >= '0' && VirtualKey <= '9') ||
           VirtualKey == VK_SPACE || VirtualKey == VK_RETURN || VirtualKey == VK_BACK || VirtualKey == VK_TAB ||
           VirtualKey == VK_ESCAPE;
}

// The lowest keycode that maps to VirtualKey decides; if that one yields no usable character,
// later keycodes are not tried.
char16_t KeymapCharacter(uint16_t VirtualKey, unsigned State)
{
    GdkKeymap* Keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    // X keycodes run from 8 to 255.
    for (guint Code = 8; Code < 256; ++Code) {
        GdkKeymapKey* Keys = nullptr;
        guint* KeyVals = nullptr;
        gint Count = 0;
        // False for a keycode without entries; there is nothing to free then.
        if (!gdk_keymap_get_entries_for_keycode(Keymap, Code, &Keys, &KeyVals, &Count))
            continue;
        bool Names = false;
        // Looks at the first layout group only, but at all its shift levels: a key with "1" and
        // "!" matches '1' through either.
        for (gint I = 0; I < Count && !Names; ++I)
            Names = Keys[I].group == 0 && VirtualKeyOf(KeyVals[I]) == VirtualKey;
        // Freed before the continue below, so that skipped keycodes do not leak their arrays.
        g_free(Keys);
        g_free(KeyVals);
        if (!Names)
            continue;
        guint KeyVal = 0;
        // Here State matters: on a US layout '1' with Shift held gives the key value of "!".
        if (!gdk_keymap_translate_keyboard_state(Keymap, Code, GdkModifierType(State), 0, &KeyVal, nullptr, nullptr,
                                                 nullptr))
            return 0;
        // As the event translator takes typed text: printable, and one UTF-16 unit here.
        const gunichar Char = gdk_keyval_to_unicode(KeyVal);
        // Escape, 0x1B, and Delete, 0x7F, give 0, as does a key value without a character.
        // Anything above 0xFFFF would need a surrogate pair, which the return type cannot hold.
        return Char >= 0x20 && Char != 0x7F && Char <= 0xFFFF ? char16_t(Char) : 0;
    }
    // No keycode in the first group maps to this virtual key.
    return 0;
}

} // namespace gdkdesk
