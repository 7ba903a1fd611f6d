/*
 * Lets a test play a song through the real mix routine and look at what came out. The test fills
 * in the song, calls Play, renders by frames with Buffer or by ticks with Ticks, and then reads
 * the logs of the two link fakes or the list from StartedNotes. Hooks on the links let it run its
 * own code in the middle of a slice.
 */
#pragma once
// The mix routine over the note-voice rig: recording fakes of the routine's and song playback's
// outside links, kept in fixed arrays so that they may be called under the real-time trap, and
// the song notes the engine took, read from its voices and trigger queue.
#include "Units/base/Rounding.h"
#include "engine/channels/PLClipPlayback.h"
#include "engine/channels/SetEventValue.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixRoutineLinks.h"
#include "engine/mixer/SongPlaybackLinks.h"
#include "engine/mixer/tests/VoiceRig.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <cstdint>
#include <vector>

// A log that doesn't allocate. Count goes on rising when the array is full while further items are
// dropped, so a Count above N reveals an overflow. Check Count before indexing, since the operator
// doesn't compare the index with it.
template <class T, int32_t N>
struct TFixedLog {
    std::array<T, N> Items{};
    int32_t Count = 0;
    void Add(const T& Item)
    {
        if (Count < N)
            Items[size_t(Count)] = Item;
        ++Count;
    }
    const T& operator[](int32_t I) const { return Items[size_t(I)]; }
};

class TRecordingMixRoutineLinks : public TMixRoutineLinks {
public:
    struct TSlice {
        int32_t Start, Length;
    };
    void PrecountEnded() override { ++PrecountEnds; }
    bool IsPlayRangePending() override { return false; }
    void PlaybackStopped() override { ++Stops; }
    void SongEndReached() override { ++SongEnds; }
    bool IsRecording() override { return false; }
    void CloseRecordedNotes() override {}
    void EndRecordOnInputWait() override {}
    void SeekAllEventChannels(int32_t SongPos) override { Seeks.Add(SongPos); }
    bool BarsByOverrideMarkers() override { return false; }
    void AddSliceMarker(const std::u16string& Name) override
    {
        ++SliceMarkers;
        if (OnSliceMarker)
            OnSliceMarker(Name);
    }
    void BeginRenderCapture() override
    {
        ++CaptureStarts;
        if (OnBeginRenderCapture)
            OnBeginRenderCapture();
    }
    void PlayMetronomeTick(int32_t Kind) override
    {
        // Reads the tick through a pointer that is null until the rig's constructor sets it, so
        // this class can't log clicks on its own. The entry is added before the hook runs, so the
        // hook already sees it.
        Clicks.Add({Kind, *MixTick});
        if (OnClick)
            OnClick(Kind);
    }
    void AdvanceTempoSyncedModulation() override {}
    void FetchASIOInputs(int32_t SliceStart, int32_t SliceLength) override
    {
        // The log shows how a buffer was cut into slices: one start and length for each fetch.
        Slices.Add({SliceStart, SliceLength});
        if (OnFetchASIOInputs)
            OnFetchASIOInputs();
    }
    void RenderBassSynthVoices(int32_t SliceLength) override
    {
        if (OnBassSynth)
            OnBassSynth(SliceLength);
    }
    void RunInputDelayLines(int32_t) override {}
    void StartMasterGainRamp(float Goal, int32_t SliceLength) override
    {
        if (OnMasterGainRamp)
            OnMasterGainRamp(Goal, SliceLength);
    }

    // Points at the engine's tick counter and doesn't own it.
    const int32_t* MixTick = nullptr;
    std::function<void(int32_t)> OnBassSynth, OnClick;
    std::function<void()> OnFetchASIOInputs, OnBeginRenderCapture;
    std::function<void(const std::u16string&)> OnSliceMarker;
    std::function<void(float, int32_t)> OnMasterGainRamp;
    int32_t PrecountEnds = 0, Stops = 0, SongEnds = 0, SliceMarkers = 0, CaptureStarts = 0;
    TFixedLog<int32_t, 64> Seeks;
    TFixedLog<std::array<int32_t, 2>, 64> Clicks;  // kind, mix tick
    TFixedLog<TSlice, 4096> Slices;
};

// Clips are logged; with StartClipVoices they also start their voices as the engine's do.
class TRecordingPlaybackLinks : public TClipPlayingLinks {
public:
    struct TValueSet {
        int32_t ID, Value, Flags;
    };
    // The base class takes the rig's engine at once, so the engine must exist by now. It does in
    // TMixRoutineRig, where it belongs to the base TVoiceRig, built before any member.
    explicit TRecordingPlaybackLinks(TVoiceRig& Rig) : TClipPlayingLinks(Rig.Engine), Rig(Rig) {}

    void PlayPLClip(TChannel& Channel, const TPLEvent& Clip, int32_t Time) override
    {
        // Logged in either case, so the log also lists clips whose voices weren't started.
        Clips.Add({Clip.ID, Time});
        if (StartClipVoices)
            TClipPlayingLinks::PlayPLClip(Channel, Clip, Time);
    }
    int32_t GetPLClipTrack(const TPLEvent& Clip) override { return Clip.GroupNum; }
    TChannel* ChannelAt(int32_t Index) override
    {
        // An index outside the channel list gives null instead of reaching past its end.
        return Index >= 0 && Index < Rig.Rack.Rack.ChanList.Count() ? Rig.Rack.Rack.ChanList.GetChannel(Index) : nullptr;
    }
    int32_t SetEventValue(int32_t ID, int32_t Value, int32_t Flags) override
    {
        // Only logs the change. CurrentValue isn't touched, so GetEventValue goes on returning
        // what the test put there.
        Values.Add({ID, Value, Flags});
        return Value;
    }
    double GetEventValue(int32_t) override { return CurrentValue; }
    bool IsControlTouched(int32_t ID) override { return ID == TouchedID; }
    void TouchedControlTime(int32_t, int32_t) override {}
    void TouchControl(int32_t ID) override { TouchedControls.Add(ID); }
    int32_t RecordingFlags() override { return 0; }
    void CloseRecordedNotes() override {}
    void GetPLClipSourceRange(const TPLEvent& Clip, int32_t& Start, int32_t& End) override
    {
        // The range is read from the clip's own fields and written back to them, unconverted.
        Start = Clip.ClipStart;
        End = Clip.ClipEnd;
    }
    void SetPLClipSourceRange(TPLEvent& Clip, int32_t Start, int32_t End) override
    {
        Clip.ClipStart = Start;
        Clip.ClipEnd = End;
    }
    void RefreshLiveView() override { ++LiveRefreshes; }

    TVoiceRig& Rig;
    bool StartClipVoices = false;
    // With -1, no ordinary control counts as touched; a test sets the ID of the one that should.
    int32_t TouchedID = -1;
    double CurrentValue = 0;
    int32_t LiveRefreshes = 0;
    TFixedLog<std::array<int32_t, 2>, 256> Clips;  // ID, time into the clip
    TFixedLog<TValueSet, 1024> Values;
    TFixedLog<int32_t, 16> TouchedControls;
};

struct TMixRoutineRig : TVoiceRig {
    TMixRoutineRig()
    {
        // Must be set before the first render, because a metronome click dereferences it.
        RoutineLinks.MixTick = &Engine.MixTick;
        // Makes room in advance for a slice as long as the whole mix buffer. Slices up to that
        // length then don't grow the buffers during a render, where an allocation would set off
        // the real-time trap.
        Mix().AllocMixBuffers(Mix().MixBufferLength, true);
    }
    TSongState& Song() { return Rack.SongRig.Song; }
    // A playlist clip of Clip's frames First..Last on playlist track Track.
    void PlaceAudioClip(const TPublicChannel& Clip, int32_t Track, int32_t Time, int32_t Length, int32_t First,
                        int32_t Last)
    {
        TPLEvent Event{};
        Event.ID = Clip.RECEventID + 0x5000;
        Event.Time = Time;
        Event.Length = Length;
        // Stored counting down from the last playlist track, while GroupNum below holds the track
        // number itself.
        Event.NoteNum = int16_t(LastPLTrack - Track);
        Event.GroupNum = Track;
        Event.SetSampleStart(float(First));
        Event.SetSampleEnd(float(Last));
        Song().SongPlaylist.InsertTimedEvent(&Event);
    }
    // One output buffer as a device thread runs it.
    void Buffer(int32_t Frames)
    {
        // Held for the whole render, as the routine works on state guarded by this lock.
        TPICriticalSectionLock Lock(Mix().MixLock);
        Routine.RenderMixToPos(Routine.MixPos + Frames);
    }
    // Renders until Ticks more ticks have started.
    void Ticks(int32_t Ticks)
    {
        // The goal is an absolute tick, so a slice that starts several ticks can't upset the
        // count. The loop ends only if rendering makes MixTick advance.
        const int32_t Goal = Engine.MixTick + Ticks;
        TPICriticalSectionLock Lock(Mix().MixLock);
        // A tick starts when the frame at its position is rendered, so the target lies one frame
        // beyond it.
        while (Engine.MixTick < Goal)
            Routine.RenderMixToPos(Routine.NextTickPos + 1);
    }
    // A note the engine took: a started voice or a queued trigger.
    struct TStartedNote {
        int32_t Key, Start, Length, SourceID;
    };
    // The voices in the order they started, then the queued triggers, earliest first.
    std::vector<TStartedNote> StartedNotes()
    {
        std::vector<TStartedNote> Notes;
        // Turns cents into the nearest key: 6000 gives 60, and 6049 still gives 60.
        auto Key = [](float Pitch) { return int32_t(Round(Pitch * 0.01)); };
        for (int32_t I = 0; I < Engine.ActiveVoiceCount(); ++I) {
            const TMixVoice& V = *Engine.Voice(I);
            Notes.push_back({Key(V.Levels.InitLevels.Pitch), V.StartPos, V.EndPos - V.StartPos, V.SourceID});
        }
        // The queue keeps its earliest trigger at the end, so it is read backwards to list the
        // triggers in time order.
        for (int32_t I = Queue().Count() - 1; I >= 0; --I) {
            const TVoiceTrigger& T = Queued(I);
            Notes.push_back({Key(T.Levels.Pitch), T.Start, T.End - T.Start, T.SourceID});
        }
        return Notes;
    }
    // A sine sampler playing four notes of pattern 1, from two one-bar playlist clips on track 1
    // of the fake.
    TPublicChannel& AddSineSong()
    {
        // One full sine cycle in 441 frames, which is 100 Hz when played at 44.1 kHz.
        TPublicChannel& Sampler = AddSampler(441, [](int32_t I) { return 0.4 * std::sin(2 * std::numbers::pi * I / 441); });
        auto& Notes = Song().PatternTable[1].NoteRecChan;
        Notes = std::make_unique<TNoteRecChannel>();
        // Keys 60, 67, 60 and 67 at ticks 0, 96, 192 and 288, so the four beats fill one clip of
        // 384 ticks.
        for (int32_t Beat = 0; Beat < 4; ++Beat)
            Notes->AddNoteEvent(Beat * 96, PianoRollItemID, 48, 60 + 7 * (Beat & 1), 0, DefaultNoteLevels);
        for (int32_t Bar = 0; Bar < 2; ++Bar) {
            TPLEvent Clip{};
            // The pattern number sits above the low 16 bits, so adding 1 << 16 to the base means
            // pattern 1.
            Clip.ID = PatternItemBaseID + (1 << 16);
            // The clips start at 0 and 384, so the second follows the first without a gap.
            Clip.Time = Bar * 384;
            Clip.Length = 384;
            Clip.GroupNum = 1;
            Clip.ClipStart = Clip.ClipEnd = -1;
            Song().SongPlaylist.InsertTimedEvent(&Clip);
        }
        return Sampler;
    }
    void Play(bool SongMode)
    {
        Song().SongMode = SongMode;
        // One before the first tick, so that playback begins with tick 0. The song's state is
        // complete before ApplyPlayRange is called.
        Song().SongPos = -1;
        Song().PlayState = PlayState_Playing;
        Routine.ApplyPlayRange();
    }

    TRecordingMixRoutineLinks RoutineLinks;
    TRecordingPlaybackLinks PlaybackLinks{*this};
    // Declared last because it is built from the engine and both links; it is therefore also
    // destroyed before them.
    TMixRoutine Routine{Engine, RoutineLinks, PlaybackLinks};
};
