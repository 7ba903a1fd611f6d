#pragma once
// The first-run demo project as the program folder ships it: eight bars at 125 BPM of five
// sampler channels playing the samples in Data/Patches/Demo/ at their root key, pattern 1 (the
// beat) through the song and pattern 2 (the chords) in the last four bars. No effects, no
// swing, default levels, so that the song's mix can be rebuilt from the samples alone.
#include <array>
#include <string>

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SongState.h"
#include "platform/win/CodePage.h"

namespace newstuff {

constexpr double Tempo = 125;
constexpr int32_t Bars = 8, TicksPerBeat = 96, TicksPerBar = 4 * TicksPerBeat, NoteTicks = 24;
// The note that plays a sample at its own pitch (C5).
constexpr int32_t RootKey = 72;
constexpr int32_t ChordsFromBar = 4;
constexpr std::array<const char*, 5> Samples{"Kick.wav", "Snare.wav", "Hat.wav", "Bass.wav", "Chord.wav"};
enum TDemoChannel : int32_t { Kick, Snare, Hat, Bass, Chord };

// A step of one bar: the channel and its tick in the bar.
struct TDemoStep {
    TDemoChannel Channel;
    int32_t Tick;
};

// Pattern 1: kick on the beats, snare on 2 and 4, hats on the off-beats, the bass stab on the
// last sixteenth of beats 1 and 3. Pattern 2: the chord stab on 1 and on the "and" of 2.
inline std::vector<TDemoStep> PatternSteps(int32_t Pattern)
{
    std::vector<TDemoStep> Steps;
    if (Pattern == 2)
        return {{Chord, 0}, {Chord, TicksPerBeat + TicksPerBeat / 2}};
    for (int32_t Beat = 0; Beat < 4; ++Beat) {
        Steps.push_back({Kick, Beat * TicksPerBeat});
        if (Beat & 1)
            Steps.push_back({Snare, Beat * TicksPerBeat});
        Steps.push_back({Hat, Beat * TicksPerBeat + TicksPerBeat / 2});
    }
    Steps.push_back({Bass, 3 * TicksPerBeat / 4});
    Steps.push_back({Bass, 2 * TicksPerBeat + 3 * TicksPerBeat / 4});
    return Steps;
}

// The bars of the song pattern P plays in.
inline bool PatternPlaysInBar(int32_t Pattern, int32_t Bar) { return Pattern == 1 || Bar >= ChordsFromBar; }

inline void AddPlaylistItem(TSongState& Song, int32_t Pattern, int32_t Bar)
{
    TPLEvent P{};
    P.ID = PatternItemBaseID + (Pattern << 16);
    P.Time = Bar * TicksPerBar;
    P.Length = TicksPerBar;
    P.NoteNum = int16_t(LastPLTrack - Pattern);  // playlist track Pattern
    P.GroupNum = int16_t(Pattern);
    P.ClipStart = P.ClipEnd = -1;
    Song.SongPlaylist.InsertTimedEvent(&P);
}

// The demo built into a fresh engine; SampleFolder holds the samples (ending in "/").
inline void BuildNewStuff(TEngineObjects& E, const std::u16string& SampleFolder)
{
    // A still clock: the file's creation and working times do not change from build to build.
    E.MainWindowLinks().Clock = [] { return 0.0; };
    E.MainWindowLinks().ProjectCreated = 0;
    E.MainWindowLinks().WorkStart = 0;
    TChannelRack& Rack = E.Rack();
    std::vector<TPublicChannel*> Channels{Rack.ChanList.GetChannel(0)};
    while (Channels.size() < Samples.size())
        Channels.push_back(&InsertChannel(Rack, InsertAtEnd, false));
    for (size_t I = 0; I < Samples.size(); ++I)
        LoadPublicChannelSample(E.SampleWork(), *Channels[I], SampleFolder + Utf8ToUtf16(Samples[I]), 0);
    TSongState& Song = E.Song();
    Song.ProjectTempo = int32_t(Tempo * 1000);
    Song.SetProjectTempo(Tempo, false);
    Song.SongPlaylist.Clear();
    for (int32_t Pattern = 1; Pattern <= 2; ++Pattern) {
        auto& Notes = Song.PatternTable[Pattern].NoteRecChan;
        Notes = std::make_unique<TNoteRecChannel>();
        for (const TDemoStep& S : PatternSteps(Pattern))
            Notes->AddNoteEvent(S.Tick, Channels[size_t(S.Channel)]->RECEventID + PianoRollItemID, NoteTicks, RootKey,
                                0, DefaultNoteLevels);
        for (int32_t Bar = 0; Bar < Bars; ++Bar)
            if (PatternPlaysInBar(Pattern, Bar))
                AddPlaylistItem(Song, Pattern, Bar);
    }
}

} // namespace newstuff
