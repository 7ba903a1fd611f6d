/*
 * Marks the frame with csAcceptsControls, so it can contain other controls.
 */
#include "Units/gui/WPFrame.h"

TWPFrame::TWPFrame(TComponent* AOwner) : TQuickCustomControl(AOwner) { ControlStyle |= csAcceptsControls; }
