#pragma once
// The state files the plugin scanner writes beside a plugin's database entry: a plugin stream
// that names the plugin to open, and for plugins hosted through the wrapper, the chunk stream
// that tells the wrapper which plugin to load.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/frame/ProjectFormat.h"

class TStream;

// The wrapper plugin that hosts VST and VST3 plugins.
inline constexpr char WrapperPluginName[] = "Brivo Wrapper";

struct TPluginDescription {
    std::string PluginName;  // the name the plugin is opened by
    std::string DisplayName;
    int32_t PluginClass = 0; // 0..8, the class of the scan result
    std::vector<uint8_t> StateData;
    bool Generator = false;  // classes 3, 4 and 8
};

struct TPluginIdentity {
    int32_t PluginClass = 0;
    int32_t UniqueID = 0;       // of a VST plugin
    uint8_t ClassID[16] = {};   // of a VST3 plugin
    std::string Name;           // stands for the file name when there is no file
    std::string FileName;       // the plugin file's path
    bool Combined = false;      // a combined scan result
};

// The PluginType stored for a plugin class; 0 outside 0..8.
int32_t PluginTypeOfClass(int32_t PluginClass);

// Writes a whole stream of the format into Stream (which must allow seeking back); the plugin
// events are written only for sfPlugin.
void WritePluginStateFile(TStream& Stream, TStreamFormat Format, const TPluginDescription& Plugin);

// The wrapper's state: an int32 8, then its chunks. Preset data goes in when Preset holds any.
void WriteWrapperStateChunks(TStream& Stream, const TPluginIdentity& Identity, bool Is64Bit, bool Verified,
                             const std::string& VendorName, TStream* Preset);
