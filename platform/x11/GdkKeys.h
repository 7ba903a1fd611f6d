#pragma once
// Keys of the X keyboard as the window core names them.
#include <cstdint>

namespace gdkdesk {

// The virtual-key code of a GDK keyval, 0 for a key the core has no code for.
uint16_t VirtualKeyOf(unsigned KeyVal);
// Whether the core makes this key's character itself (TranslateMessage); the others' characters
// come from the key's Unicode.
bool CoreTranslates(uint16_t VirtualKey);
// On the display thread: the character the display's keyboard map gives the first key that
// VirtualKey names, in the state of GDK modifier mask State; 0 for none, or for one typed text
// would not carry.
char16_t KeymapCharacter(uint16_t VirtualKey, unsigned State);

} // namespace gdkdesk
