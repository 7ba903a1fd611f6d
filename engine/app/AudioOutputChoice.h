#pragma once
// Which listed audio device a start opens.
#include <cstdint>
#include <string>
#include <vector>

struct TOutputInfo;

// The text a device is stored under in the settings: its kind digit followed by its name.
std::string StoredDeviceName(const TOutputInfo& Device);
// Plugin mode: the last device. Otherwise the last one stored as Stored, else the first.
int32_t ChooseAudioOutputIndex(const std::vector<TOutputInfo>& Devices, const std::string& Stored, bool PluginMode);
