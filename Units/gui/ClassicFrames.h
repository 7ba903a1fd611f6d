#pragma once
// Buttons of the older frame styles, drawn pixel by pixel from a bevel colour record (TColor
// values) into a bitmap, in its origin and clip rectangle. Down is the pressed state.
#include "Units/base/AllTools_Color.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/FrameSpecs.h"

// Styles FS_Ruv3D to FS_RuvFlatOld; the others draw nothing here.
void PaintClassicFrame(TBtnFrameStyle Style, TDIB& DIB, const TRect& R, const TBevelCol& Bevel, bool Down);
