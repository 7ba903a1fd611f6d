#pragma once
// Loading a VST3 module for use: its bundle's library (or the file itself) opened and started by
// its ModuleEntry, as the probe and the host both need it.
#include <string>

enum class TVST3ModuleEntry { Entered, NotLoaded, Refused };

// Entered: Handle holds the started library, for ModuleExit and dlclose later. NotLoaded: the
// loader's reason in LoadError. Refused: ModuleEntry said no, and the library is unloaded again.
TVST3ModuleEntry EnterVST3Module(const std::u16string& FileName, void*& Handle, std::string& LoadError);
