#pragma once
// A window paints its list straight into the back buffer its DC draws on: the core's window DCs
// already draw off screen, so a temporary bitmap copied there afterwards would only add a copy
// of every pixel.
#include "platform/win/DeviceContext.h"

class TDIB;

// A bitmap of a pool over the pixels of a window's paint DC, logical coordinates of the DC
// addressing them, clipped to Box (logical); nullptr unless Box bounds what DC may draw of
// 32-bit pixels. The bitmap clips only to Box: where the DC may draw several rectangles, what
// is painted on it has to keep to them. Give it back with ReleaseWindowBuffer before the paint
// ends.
TDIB* AttachWindowBuffer(HDC DC, const TRect& Box);
void ReleaseWindowBuffer(TDIB& DIB);
