#pragma once
// The folder browser on the desktop: GTK's folder chooser, made and driven on the display
// thread, with the browser's instruction text above the folders, its status text below and its
// OK button in step with the caller; the caller's thread waits in a message loop of its own.
#include <memory>

#include "platform/win/ShellBrowse.h"

namespace gdkdesk {

class TGdkDisplayThread;

std::unique_ptr<TShellItem> RunFolderChooser(TGdkDisplayThread& Display, TBrowseSession& Session);

} // namespace gdkdesk
