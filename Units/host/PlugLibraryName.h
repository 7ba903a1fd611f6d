#pragma once
// Which library file serves a native plugin file. Stored data (projects, the plugin database)
// keeps the Windows names; only the file to load is mapped: the pack library (the Linux name of
// "BrivoPlug_x64.dll", LinuxLibraryName) in the plugin file's folder when it is there (links
// followed), else the plugin file's stem + "_x64.so" (Plugins/Brivo/Generators/Foo/Foo.dll ->
// Foo_x64.so). Windows finds these files whatever their case, so both are looked up regardless
// of case.
#include <string>

std::u16string NativePlugLibraryFile(const std::u16string& FileName);

// The pack library's file name, as every caller must spell it.
std::u16string PackLibraryFileName();
