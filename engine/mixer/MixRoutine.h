#pragma once
// The mix routine: every output buffer is made here. It advances the song from the output
// position to the end asked for in slices that never cross a tick; at each tick it moves the
// song position (loops, markers, precount, metronome), plays the song's events, starts the
// queued triggers and steps clips, plugins and glides; in every slice it renders the voices
// (on the workers where allowed), the generators and the bass synth into the mixer tracks and
// processes the tracks down to the master. The caller holds the mixer lock for the whole call.
#include "engine/mixer/SongPlayback.h"
#include "engine/mixer/ValueGlides.h"

#include <atomic>
#include <cstdint>

class TLocalRenderer;
class TMixerProcessing;
class TMixRoutineLinks;
class TSongPlaybackLinks;
class TVoiceEngine;
struct TSTBTask;

inline constexpr int32_t VoiceJobBase = 0x40000000;

enum : int32_t { PlayState_Stopped = 0, PlayState_Playing = 1, PlayState_Precount = 2 };
enum : int32_t { RenderState_PreRoll = 0, RenderState_Capturing = 1, RenderState_Tail = 2 };
enum : int32_t { RenderTail_Cut = 0, RenderTail_Leave = 1, RenderTail_Wrap = 2 };
// The tempo-and-fade flag word.
enum : int32_t { TempoFade_SyncCountdown = 1, TempoFade_Start = 2 };

class TMixRoutine {
public:
    TMixRoutine(TVoiceEngine& Voices, TMixRoutineLinks& Links, TSongPlaybackLinks& PlaybackLinks);

    void RenderMixToPos(int32_t EndPos);
    void RunMixJob(TLocalRenderer& Context, int32_t JobIndex);
    void RebuildGeneratorJobs();
    bool SetSongPosWrapped(double Pos);
    void StopPlayback();
    void AfterSongJump();
    // The song is at Ticks from output sample AtSample on (kept for the position readers).
    void NotePositionJump(int32_t AtSample, double Ticks);
    // The next tick begins TicksAhead ticks from the mix position.
    void ReseedTickCounters(double TicksAhead);
    void ClearPositionChangeList();

    // The play range (PlayRange.cpp): from PlayRangeStart to PlayRangeEnd (0x7FFFFFFF: no end).
    // The segment ends at the range's end, or earlier at the goal time's next bar-aligned moment
    // or at a marker with an action. WrapSongPos brings a position past the end back into the
    // loop.
    double WrapSongPos(double Pos) const;
    void ApplyPlayRange();

    // The worker task of the mix task group; Data is the routine.
    static void MixTaskLoop(void* Data, TSTBTask* Task);
    // Test builds run each worker's jobs inside Guard, so that the real-time trap watches them.
    using TWorkerGuard = void (*)(void (*Run)(void* Arg), void* Arg);
    TWorkerGuard WorkerGuard = nullptr;

    TVoiceEngine& Voices;
    TMixRoutineLinks& Links;
    TSongPlayback Playback;
    TMixValueGlides Glides;
    TMixerProcessing* Mixer = nullptr;  // the mixer tracks; none: the tracks are left as rendered

    // Position (output samples and ticks; all wrap together near the 32-bit limit).
    int32_t MixPos = 0;
    int32_t SliceStart = 0, SliceLength = 0;
    double TickPos = 0, PrevTickPos = 0;
    int32_t NextTickPos = 0;
    bool AlignTicksTo8 = false;

    int32_t PrecountTicksLeft = -1;
    int32_t RenderState = RenderState_PreRoll;
    int32_t RenderTailMode = RenderTail_Cut;
    int32_t SegmentEnd = 0x7FFFFFFF;
    int32_t SongEndTick = 0x7FFFFFFF;
    int32_t PendingJump = -1;  // the goal time: where the segment's end jumps to; -1 none
    int32_t PlayRangeStart = 0, PlayRangeEnd = 0x7FFFFFFF;
    int32_t PlayLength = 0;     // the song's or the current pattern's length
    int32_t SongLoopStart = 0;  // where a song inside the range loops back to
    bool SongPosFree = true;    // false while a host drives the position
    bool LiveLoopSelection = false;
    int32_t StopPos = 0;  // where a pause marker stopped playback
    bool MultithreadGen = false;
    bool MarkerActions = true;
    bool MetronomeOn = false;

    // Tempo and fade.
    int32_t TempoFadeFlags = 0;
    int32_t SyncTempoCount = 0;
    double FadeLevel = 0, FadeStep = 0;
    float FadeGain = 1.0f;
    float MainVolume = 1.0f;

    int32_t GeneratorJobCount = 0;
    std::atomic<int32_t> MixJobsLeft{0};

private:
    void StartTick();
    int32_t RoundedTickPos() const;
    void RemoveVoice(int32_t Index);
    void VoiceHousekeeping();
    void SongPositionAtTick();
    // False when playback stopped at a pause marker.
    bool LoopEnd();
    bool FollowMarkerActions(bool& Jumped);
    void TempoAndFade();
    void MetronomeAtTick();
    void TickEvents();
    void RenderVoices();
    void RunJobs(int32_t WorkerIndex);
};
