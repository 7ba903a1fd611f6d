#pragma once
// The plugin's editor windows on the bridge program's own X connection (the display it was
// started with): the window a plugin made under a parent, and showing or hiding it. Without a
// display every call answers 0 or does nothing.
#include <cstdint>

// The topmost child the plugin made under Parent; 0 when none.
uint64_t FindPluginXWindow(uint64_t Parent);
void ShowPluginXWindow(uint64_t Window, bool Visible);
// Asks the plugin to paint its window anew.
void RepaintPluginXWindow(uint64_t Window);
