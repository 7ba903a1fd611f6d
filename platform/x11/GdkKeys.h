#pragma once
// Keys of the X keyboard as the window core names them.
#include <cstdint>

namespace gdkdesk {

// The virtual-key code of a GDK keyval, 0 for a key the core has no code for.
uint16_t VirtualKeyOf(unsigned KeyVal);
// Whether the core makes this key's character itself (TranslateMessage); the others' characters
// come from the key's Unicode.
bool CoreTranslates(uint16_t VirtualKey);

} // namespace gdkdesk
