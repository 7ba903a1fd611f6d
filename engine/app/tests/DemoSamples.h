#pragma once
// The demo project's samples and tracks, and its smallest song: one sine note.
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/channels/tests/SampleLoadRig.h"

#include <cmath>
#include <numbers>
#include <string>

namespace demo {

constexpr int32_t SineTrack = 1, BassTrack = 2, ClipTrack = 4, BusTrack = 5;

inline std::string SineFile(const vntest::TTempFolder& F) { return F.Path("Sine.wav"); }
inline std::string ClipFile(const vntest::TTempFolder& F) { return F.Path("Clip.wav"); }

inline void WriteSamples(const vntest::TTempFolder& F)
{
    WriteTestWAV(SineFile(F), 44100, 441, [](int32_t I) { return 0.4 * std::sin(2 * std::numbers::pi * I / 441); });
    WriteTestWAV(ClipFile(F), 44100, 22050, [](int32_t I) { return 0.25 * std::sin(I * 0.05); });
}

inline void LoadSample(TSampleWork& Work, TPublicChannel& C, const std::string& File, int32_t Track)
{
    LoadPublicChannelSample(Work, C, Utf8ToUtf16(File), 0);
    C.SetTargetFXTrack(Track);
}

// A clip of pattern 1, a bar long from Time, on the playlist's first track.
inline void AddPatternClip(TSongState& Song, int32_t Time)
{
    TPLEvent Clip{};
    Clip.ID = PatternItemBaseID + (1 << 16);
    Clip.Time = Time;
    Clip.Length = 384;
    Clip.NoteNum = int16_t(LastPLTrack - 1);
    Clip.GroupNum = 1;
    Clip.ClipStart = Clip.ClipEnd = -1;
    Song.SongPlaylist.InsertTimedEvent(&Clip);
}

// One sampler note on the sine's track from the song's first tick, in a clip of pattern 1.
inline void BuildSineNote(TSampleWork& Work, TSongState& Song, TPublicChannel& Sampler, const vntest::TTempFolder& Files)
{
    LoadSample(Work, Sampler, SineFile(Files), SineTrack);
    auto& Notes = Song.PatternTable[1].NoteRecChan;
    Notes = std::make_unique<TNoteRecChannel>();
    Notes->AddNoteEvent(0, Sampler.RECEventID + PianoRollItemID, 96, 60, 0, DefaultNoteLevels);
    AddPatternClip(Song, 0);
}

} // namespace demo
