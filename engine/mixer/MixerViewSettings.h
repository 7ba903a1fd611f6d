#pragma once
// The mixer window's eleven view options in the application settings' "General" section: read
// with their defaults where missing or out of range, and written back.
#include "engine/mixer/MixerTracks.h"

class TQuickRegIniFile;

void LoadMixerViewSettings(TQuickRegIniFile& Settings, TMixerOptions& Options);
void SaveMixerViewSettings(TQuickRegIniFile& Settings, const TMixerOptions& Options);
