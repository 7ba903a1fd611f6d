#pragma once
// The colour chooser on the desktop: GTK's, made and driven on the display thread with the
// custom colours as a palette of their own; the caller's thread waits in a message loop of its own.
#include "platform/win/ColorChooser.h"

namespace gdkdesk {

class TGdkDisplayThread;

bool RunColorChooser(TGdkDisplayThread& Display, TColorChooserSession& Session);

} // namespace gdkdesk
