#pragma once
// Handing a sample to the audio editor or the pitch editor: both are effect plugins, found in
// (or loaded into) a mixer slot and given the file.
#include <cstdint>
#include <string>

class TChannel;
class TSampleWork;

inline constexpr int32_t EditorScanTracks = 105;
inline constexpr int32_t EditorScanSlots = 10;

// 0 nothing opened, 1 the file went to the editor plugin, 2 an external editor took it. Track
// -1 starts the scan at the preview channel's target track.
int32_t OpenInAudioEditor(TSampleWork& Work, bool ReuseSameID, const std::u16string& FileName, int32_t Track,
                          const std::u16string& TemplateName, const std::u16string& PluginID);
// The same without the external editor.
int32_t OpenInPitchEditor(TSampleWork& Work, bool ReuseSameID, const std::u16string& FileName, int32_t Track,
                          const std::u16string& TemplateName, const std::u16string& PluginID);
void EditSample(TSampleWork& Work, TChannel& Channel);
void PitchCorrectSample(TSampleWork& Work, TChannel& Channel);
