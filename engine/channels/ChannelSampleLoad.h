#pragma once
// Everything that puts a file into a channel: by its extension a sample (decoded, then turned
// into the channel's processed sample), a file for the channel's plugin, a bass-synth or
// humanize preset, a score, a MIDI file or a state file. Stored names are packed; a file that
// is not found keeps its stored name, so that the next save does not drop it.
#include <cstdint>
#include <string>
#include <vector>

class TChannel;
class TPublicChannel;
class TSampleWork;
class TWAVSample;

using TLSFlags = uint32_t;
enum : TLSFlags {
    LS_AdjustName = 1,   // name the channel after the file
    LS_UpdateVisual = 2, // refresh the settings window's controls
    LS_Dropped = 4,
    LS_Dialog = 8,
    LS_Preview = 16,
};

// A file of this name (without folder and extension) names no channel.
inline const std::u16string NoFileName = u"(нет) ";

// The key settings a sample takes from another: fine tune, middle note, key and velocity ranges.
void TakeKeySettings(TWAVSample& To, const TWAVSample& From);

// The loading itself; the preview channel is loaded through this directly.
void LoadChannelSample(TSampleWork& Work, TChannel& Channel, const std::u16string& FileName, TLSFlags Flags);
// The entry for the project's channels: presets, scores, MIDI files, recent lists, then the load.
void LoadPublicChannelSample(TSampleWork& Work, TPublicChannel& Channel, const std::u16string& FileName,
                             TLSFlags Flags);
// Reads the channel's file from disk again, even under the same name.
void ReloadSample(TSampleWork& Work, TChannel& Channel);
// A new channel at Index (-1: at the end) with the file loaded; nullptr when none was made.
TPublicChannel* AddSampleChannel(TSampleWork& Work, int32_t Index, const std::u16string& FileName);
// Each file into the channel at Index, Index + 1 and so on, appending channels past the end.
void LoadFilesIntoChannels(TSampleWork& Work, int32_t Index, const std::vector<std::u16string>& Files,
                           TLSFlags Flags);
// The open-sample dialog, started at the channel's located file; the files chosen load into
// the channel and those after it.
void OpenSampleDialog(TSampleWork& Work, TPublicChannel& Channel);

// Whether the GUI animates and a generator channel runs the native dancing-figure plugin.
bool IsAnimationPluginLoaded(TSampleWork& Work);

// Whether the channel's located sample file is FileName, ignoring case.
bool IsUsingFile(const TChannel& Channel, const std::u16string& FileName);
