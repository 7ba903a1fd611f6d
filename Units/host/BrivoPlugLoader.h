#pragma once
// Loading a native plugin library and creating one plugin object from it. Each successful load
// adds a reference to the library; FreeBrivoPlugLibrary removes it once the plugin object is gone.
#include <cstdint>
#include <string>

#include "Units/host/BrivoPlugIntf.h"

// FileName: the plugin file the slot opens (the library is chosen by NativePlugLibraryFile).
// On success LibraryHandle holds the library and the result is the new plugin, created with
// BrivoPlugHost and HostTag; on any failure LibraryHandle is 0, the library is not kept, the
// result is nil and ErrorText (when given) receives the reason for the log. The caller's x87 and
// SSE control state is the same afterwards, whatever the library's code did to it.
TBrivoPlug* LoadBrivoPlugLibrary(const std::u16string& FileName, intptr_t& LibraryHandle, intptr_t HostTag,
                                 std::string* ErrorText = nullptr);

// Releases a library that LoadBrivoPlugLibrary returned, when LibraryHandle is not 0, and
// clears the handle.
void FreeBrivoPlugLibrary(intptr_t& LibraryHandle);
