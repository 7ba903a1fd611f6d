#pragma once
// The chunks a rendered WAV file gets after its audio data: the sampler loop over the song, the
// loop-tempo pair for loop players, the slice markers as cue points with labels, texts and
// trigger notes, and the project's information texts.
#include "engine/mixer/RenderFileMarkers.h"

#include <cstdint>
#include <string>

class TStream;

// The project's information texts (8-bit) and the project file they name a track after.
struct TRenderProjectInfo {
    std::string Title, Comment, Genre, Author, URL;
    std::u16string ProjectFileName;
};

// What the chunks say of the render besides its markers.
struct TRenderedWAV {
    double SampleRate = 44100;
    double Tempo = 140; // beats per minute
    int32_t PPQ = 96;
    int32_t TicksPerBar = 384;
    int32_t StepsPerBeat = 4;
    int32_t RenderedFrames = 0;     // all the master wrote
    int32_t RenderedSongFrames = 0; // of them, the song part (without the tail)
    bool AcidChunks = false;        // the loop-tempo pair for loop players
    TRenderProjectInfo Info;
};

// Appends every chunk at the stream's end, in the order loop players and samplers read them.
// SplitTrackName: the track's name when each track has its own file, else null. Markers must be
// finished (TSliceMarkerList::Finish). Stream errors raise.
void WriteRenderedWAVChunks(TStream& Stream, const TRenderedWAV& WAV, const TSliceMarkerList& Markers,
                            const std::u16string* SplitTrackName);
