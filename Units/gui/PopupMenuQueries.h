#pragma once
// What windows ask of the vector popup menus before a touch gesture starts on them. Until the
// menus exist no menu is ever open; the menu unit takes these over.

// Whether a vector popup menu is open.
inline bool IsPopupMenuOpen() { return false; }
// Closes the open menu when it closes on clicks outside it; true when one was closed.
inline bool CloseClickAnyOutsidePopupMenu() { return false; }
