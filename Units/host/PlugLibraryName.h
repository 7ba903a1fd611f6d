#pragma once
// Which library file serves a native plugin file. Stored data (projects, the plugin database)
// keeps the Windows names; only the file to load is mapped: the pack library
// "BrivoPlug_x64.so" in the plugin file's folder when it is there (links followed), else the
// plugin file's stem + "_x64.so" (Plugins/Brivo/Generators/Foo/Foo.dll -> Foo_x64.so).
// Windows finds these files whatever their case, so both are looked up regardless of case.
#include <string>

std::u16string NativePlugLibraryFile(const std::u16string& FileName);

// Folder + Name when such a file exists, else the existing file in Folder whose name differs
// only in case, else empty. Folder ends in a delimiter or is empty.
std::u16string FindFileNoCase(const std::u16string& Folder, const std::u16string& Name);
