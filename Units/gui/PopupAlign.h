#pragma once
// Where a menu opens against the point or control it belongs to; buttons and popup menus
// share it.
#include <cstdint>

enum TPopupAlign : uint8_t { Popup_Right, Popup_Bottom, Popup_Normal, Popup_Left, Popup_Top };
