#pragma once
// Finding and loading the maker's shared libraries, installed once for all of its products.
// Their folders come from the registry (HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE) at
// "Software\Quorvane\Shared\Paths": "Velvona engine" (the engine library's full path) and
// "Shared DLLs" (the shared-library folder; the engine folder when missing or empty). Without
// an engine value the engine folder is ProgramFolder.
// Callers ask by the Windows library name; each has one Linux file name (LinuxLibraryName).
#include <string>

// Appends a path delimiter ("/") unless the text is empty or already ends in one.
void AddBackslash(std::u16string& Path);

std::u16string GetEngineDLLPath();
std::u16string GetEngineFolder();
std::u16string GetSharedDLLsFolder();

// The two folders, fixed at the first use (or by InitSharedDLLFolders) and not re-read later.
const std::u16string& EngineFolder();
const std::u16string& SharedDLLFolder();
void InitSharedDLLFolders();

// The file that stands for a Windows library or program name ("Elastique_x64.dll" ->
// "libvnplatform.so", "VN.exe" -> "velvona").
std::u16string LinuxLibraryName(const std::u16string& DLLName);

// The path to load for a library name: the shared-library folder, then the engine folder, then
// the bare name for the system's search.
std::u16string ResolveSharedDLLPath(const std::u16string& Name, bool ByName);
// A handle for BindEntry, or nullptr. The caller's floating-point state is kept across the load.
void* LoadSharedDLL(const std::u16string& Name, bool ByName);
// Lets go of a handle LoadSharedDLL (or another dlopen) gave; nullptr is ignored.
void FreeSharedDLL(void* Handle);

// The address of a library's entry, or nullptr when it has none.
void* FindEntry(void* Handle, const char* Name);
// Binds Entry to the library's entry Name; false (and Entry null) when it has none.
template <typename Fn>
bool BindEntry(void* Handle, const char* Name, Fn& Entry)
{
    Entry = reinterpret_cast<Fn>(FindEntry(Handle, Name));
    return Entry != nullptr;
}
