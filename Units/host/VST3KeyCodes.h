#pragma once
// The keys of a VST3 view: the standard's key code of a Windows virtual key, and the windows
// whose focus keeps a key from the view.
#include <cstdint>
#include <string>

// The code of the VST3 key table; keys it does not list keep their own code.
int32_t VST3KeyCode(uint16_t Key);
// Edits, buttons, scroll bars, combo and list boxes take their keys themselves.
bool ClassKeepsKeys(const std::string& ClassName);
