#pragma once
// The hidden preview channel: it plays files that belong to no channel (browser, dialogs, the
// start sound) and holds the decoded source the sample effects of a channel start from, so that
// re-processing a channel decodes its file only once.
#include <string>

class TChannel;
class TSampleWork;

inline constexpr int32_t PreviewCutGroups = 0x20020;
// Longer own previews kept on disk draw no waveform (8 s at 44.1 kHz).
inline constexpr int32_t PreviewWaveformFrames = 352800;

// Makes the preview channel hold FileName decoded with Channel's sample settings (Channel may
// be the preview channel itself).
void LoadSampleIntoPreviewChannel(TSampleWork& Work, TChannel& Channel, const std::u16string& FileName);
// Loads the file into the preview channel and plays it for 12 beats at the song position.
void PreviewFile(TSampleWork& Work, const std::u16string& FileName);
// Frees the preview channel's sample and stops its voices.
void ResetPreviewChannel(TSampleWork& Work);
// Shows the first six non-empty lines of a text or rich-text file, joined by carriage returns,
// in the hint bar; nothing when the file cannot be read.
void PreviewTextFileHint(TSampleWork& Work, const std::u16string& FileName);
