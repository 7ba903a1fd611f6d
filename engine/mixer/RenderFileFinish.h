#pragma once
// Completing every file of an offline render once it has ended: the MP3 flushed and tagged, the
// Ogg Vorbis and FLAC files closed, the slice markers measured, each track's WAV file given its
// chunks and closed, and the MIDI file saved. Runs on the GUI thread; errors are shown and the
// rest is still finished.
#include "engine/files/MIDIFileParser.h"
#include "engine/mixer/RenderFileChunks.h"
#include "engine/mixer/RenderFileMP3.h"
#include "platform/oggio/Oggio.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TStream;

// What the finishing calls of the mixer tracks' recording files.
class TRenderTrackFileLinks {
public:
    virtual ~TRenderTrackFileLinks() = default;
    // Ends the track's data chunk. False when the track has no file, or a file without data
    // (which is then deleted).
    virtual bool FinishTrackData(int32_t Track) = 0;
    virtual TStream& TrackFile(int32_t Track) = 0;
    // Writes the RIFF size, pads and frees the file; what went wrong with it, or "" when the
    // file is complete.
    virtual std::u16string CloseTrackFile(int32_t Track) = 0;
    virtual std::u16string TrackName(int32_t Track) = 0;
    virtual bool TrackArmed(int32_t Track) = 0;
    virtual void DisarmTrack(int32_t Track) = 0;
};

// A file of the render is written under a temporary name beside its target and renamed over it
// only when complete, so that a failed render keeps the earlier file. An empty Temp: the file is
// written in place.
struct TRenderTempFile {
    std::u16string Temp;
    std::u16string Target;
};

// The render's state as the finishing reads it; what it finishes, it frees.
struct TRenderFiles {
    std::u16string OutFileName;    // each format puts its own extension in place of this one's
    bool SplitMixerTracks = false;
    bool MixerRendering = false;   // the armed tracks were rendered to their own files
    bool AutoUnarm = false;        // the mixer's option to disarm tracks after recording
    int32_t MasterRecLatency = 0;  // the master's trimmed latency, written after the song
    TRenderedWAV WAV;
    TSliceMarkerList SliceMarkers;
    std::unique_ptr<TRenderMP3Stream> MP3;
    TOggioHandle OGGHandle = nullptr;
    TOggioHandle FLACHandle = nullptr;
    bool OGGFailed = false;  // the codec refused frames: the file is incomplete
    bool FLACFailed = false;
    TRenderTempFile MP3File, OGGFile, FLACFile;
    std::map<int32_t, TRenderTempFile> TrackFiles;  // by mixer track
    std::unique_ptr<TMidiStream> MIDStream;
};

// OutFileName with Ext (".mp3") in place of its extension.
std::u16string RenderFileName(const std::u16string& OutFileName, const char16_t* Ext);

// Creates the temporary file beside Target that the render writes into; false when it cannot.
bool ReserveRenderFile(TRenderTempFile& File, const std::u16string& Target);
// Text (a failure's message) with each temporary file's name replaced by its target's.
std::u16string WithTargetNames(const TRenderFiles& Render, std::u16string Text);
// Removes every temporary file of a render that did not start.
void DropRenderFiles(TRenderFiles& Render);

void FinishRenderedFiles(TRenderFiles& Render, TRenderTrackFileLinks& Tracks);
