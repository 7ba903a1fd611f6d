#pragma once
// The identity of a plugin as the plugin list, the database and project files give it.
#include <cstdint>
#include <string>

// Plugin classes.
enum : int8_t {
    PlugClass_VSTEffect = 0,
    PlugClass_DXEffect = 1,
    PlugClass_NativeEffect = 2,
    PlugClass_NativeGenerator = 3,
    PlugClass_VSTGenerator = 4,
    PlugClass_DXGenerator = 5,
    PlugClass_VST3Effect = 7,
    PlugClass_VST3Generator = 8,
};
constexpr int32_t PlugClass_None = 255;  // as the unsigned byte

struct TPluginID {
    std::string Name;      // 8-bit text
    std::string FileName;  // 8-bit text; empty: found from Name and the class
    int64_t ID = 0;
    int32_t PlugClass = PlugClass_None;  // 0..8 or 255
    uint8_t Flags = 0;
    int32_t NumInputs = 0;
    int32_t NumOutputs = 0;
};

inline bool IsNativePlugClass(int32_t PlugClass)
{
    return PlugClass == PlugClass_NativeEffect || PlugClass == PlugClass_NativeGenerator;
}
