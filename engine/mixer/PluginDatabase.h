#pragma once
// Names of plugin database entries.
#include <string>

// The entry name of a plugin: its UID without the modular host's or the wrapper's prefix.
std::u16string PluginDatabaseEntryName(const std::u16string& UID);
