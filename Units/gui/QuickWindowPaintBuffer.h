#pragma once
// A window whose invalid area is one visible rectangle paints its list straight into the back
// buffer its DC draws on: the core's window DCs already draw off screen, so a temporary bitmap
// copied there afterwards would only add a copy of every pixel.
#include "platform/win/DeviceContext.h"

class TDIB;

// A bitmap of a pool over the pixels of a window's paint DC, logical coordinates of the DC
// addressing them, clipped to Box (logical); nullptr unless what DC may draw is the rectangle Box
// of 32-bit pixels. Give it back with ReleaseWindowBuffer before the paint ends.
TDIB* AttachWindowBuffer(HDC DC, const TRect& Box);
void ReleaseWindowBuffer(TDIB& DIB);
