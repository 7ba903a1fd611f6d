#pragma once
// The demo project of the graph's tests, built the same way into the engine's graph and into
// the render rig: a sine sampler on steps and notes (track 1, sending to a bus with a gain
// effect on track 5), a bass synth pattern behind a 512-sample latency effect (track 2), an
// audio clip in the playlist (track 4), two song markers; its samples are files.
#include "engine/app/tests/DemoSamples.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/MixerProcRig.h"

namespace demo {

constexpr int32_t LatencyFrames = 512;
constexpr int32_t BusGain = 40000;  // of 65536
constexpr int32_t SongTicks = 768;

// Pattern 1: four sampler notes a beat apart, sampler steps on the off-beats, two bass notes;
// the pattern twice from the start on playlist track 1, and the audio clip in bar 2.
inline void BuildSong(TSongState& Song, const TPublicChannel& Sampler, const TPublicChannel& Bass,
                      const TPublicChannel& Clip)
{
    auto& Notes = Song.PatternTable[1].NoteRecChan;
    Notes = std::make_unique<TNoteRecChannel>();
    const int32_t SamplerID = Sampler.RECEventID + PianoRollItemID, BassID = Bass.RECEventID + PianoRollItemID;
    for (int32_t Beat = 0; Beat < 4; ++Beat) {
        Notes->AddNoteEvent(Beat * 96, SamplerID, 48, 60 + 7 * (Beat & 1), 0, DefaultNoteLevels);
        Notes->AddNoteEvent(Beat * 96 + 48, SamplerID, 0, 72, int32_t(DefaultPitchOfs | DefaultRelease << 16),
                            DefaultNoteLevels);
    }
    Notes->AddNoteEvent(0, BassID, 144, 36, 0, DefaultNoteLevels);
    Notes->AddNoteEvent(192, BassID, 96, 43, 0, DefaultNoteLevels);

    Song.SongPlaylist.Clear();
    for (int32_t Bar = 0; Bar < 2; ++Bar)
        AddPatternClip(Song, Bar * 384);
    TPLEvent A{};
    A.ID = Clip.RECEventID + 0x5000;
    A.Time = 384;
    A.Length = 192;
    A.NoteNum = int16_t(LastPLTrack - 2);
    A.GroupNum = 2;
    A.SetSampleStart(0);
    A.SetSampleEnd(22049);
    Song.SongPlaylist.InsertTimedEvent(&A);

    Song.SongMarkers.Markers.push_back({192, 0, u"Verse"});
    Song.SongMarkers.Markers.push_back({576, 0, u"Drop"});
}

// The sampler's track sends to the bus, whose gain effect turns it down; the bass synth's
// track delays by the latency effect.
inline void BuildMixer(TMixerTracks& Mixer)
{
    EXPECT_EQ(Mixer.SetRouteTo(SineTrack, BusTrack, 1), 1);
    TPluginRack& Gain = *Mixer.Track(BusTrack).PluginsT[0];
    EXPECT_EQ(Gain.OpenPlugin(NativePluginID(GainFile, PlugClass_NativeEffect)), 0);
    Gain.BrivoPlug->ProcessParam(0, BusGain, REC_UpdateValue);
    TPluginRack& Delay = *Mixer.Track(BassTrack).PluginsT[0];
    EXPECT_EQ(Delay.OpenPlugin(NativePluginID(DelayFile, PlugClass_NativeEffect)), 0);
    Delay.BrivoPlug->ProcessParam(0, LatencyFrames, REC_UpdateValue);
}

} // namespace demo
