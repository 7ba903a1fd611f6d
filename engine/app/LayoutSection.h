#pragma once
// The window-layout section of the current screen configuration: every combination of desktop
// size and main display scaling keeps its own window and tool-bar places. GUI thread only.
#include <string>

// WindowsSection + "\" + desktop width + "x" + desktop height + "x" + "Main PPI".
extern std::u16string LayoutSection;

// Rebuilt at the start and whenever the displays change.
void BuildLayoutSectionName();
