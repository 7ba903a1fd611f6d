#pragma once
// Loading the REX loop library's file. The vendor ships no build of that library for this system,
// so in practice the load finds nothing and the binding reports the library missing; the reasons
// a load can fail are told apart as the binding needs them.
#include <string>

enum class TLibraryLoadError { None, OutOfResources, NotFound, Other };

// A handle for dlsym, or nullptr with the reason.
void* LoadREXLibraryFile(const std::string& Path, TLibraryLoadError& Error);
// The file a loaded library came from; empty when unknown.
std::string REXLibraryFileName(void* Handle);
