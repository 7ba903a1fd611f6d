#pragma once
// The file chooser on the desktop: GTK's open or save chooser, made and driven on the display
// thread, with the caller's row as its extra widget; the caller's thread waits in a message
// loop of its own, where the chooser's reports arrive with the name and folder it shows.
#include "platform/win/FileChooser.h"

namespace gdkdesk {

class TGdkDisplayThread;

bool RunFileChooser(TGdkDisplayThread& Display, TFileChooserSession& Session);

} // namespace gdkdesk
