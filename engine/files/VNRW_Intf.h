#pragma once
// Makes the program's ReWire device known to the ReWire system library: the device library,
// shipped beside the engine, is loaded and handed the system library's path.
#include <string>

// ReWireLibPath: the full path of the ReWire system library. Looks for the device library under
// the engine library's own folder; nothing happens when that folder is unknown.
void InstallReWireDll(const std::u16string& ReWireLibPath);
// Folder ends in "/". A missing device library, a failed load or a missing export end silently;
// an exception from the device library reaches the caller after the library is unloaded.
void InstallReWireDllFrom(const std::u16string& Folder, const std::u16string& ReWireLibPath);
