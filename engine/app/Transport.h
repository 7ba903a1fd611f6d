#pragma once
// The transport: play, pause and stop of the current pattern or the song, pattern and song
// mode, the count-in, record arming and start on input. The buttons, the keyboard, controller
// scripts, hosts and rendering all go through these routines, so the engine ends in the same
// state whichever way playback is started and stopped. GUI thread only, except where said;
// what the audio thread reads changes under the mixer lock (the touched-event lists under the
// recording lock), and the audio side asks through refresh kinds.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/win/PICriticalSection.h"

class TEngineObjects;
class TTransportLinks;

// SetTransportPlaying's modes and flags.
enum : int32_t { Transport_Stop = 0, Transport_Play = 1, Transport_Pause = 2 };
enum : int32_t { TransportFlag_Quiet = 1, TransportFlag_Force = 2 };
// SetSongPos's flags: keep the voices, a soft channel reset (with the first: no reset), leave the
// position displays, only schedule the jump while a performance song plays.
enum : int32_t { SongPos_KeepVoices = 1, SongPos_SoftReset = 2, SongPos_NoDisplays = 4, SongPos_GoalOnly = 8 };
// RecordMode.
enum : int32_t { Record_Off = 0, Record_Pattern = 2, Record_Song = 4, Record_PassEnded = -1 };

// The play glyph's colours (Windows colour values).
constexpr uint32_t PlayGlyphStoppedColor = 0xC3BFB9;
constexpr uint32_t PatternModeColor = 0x4AA0FF;
constexpr uint32_t SongModeColor = 0x58E7B1;

class TTransport {
public:
    explicit TTransport(TEngineObjects& Engine);

    // The window's part and the later parts; nullptr puts the do-nothing links back.
    void InstallLinks(TTransportLinks* Links);
    TTransportLinks& Links() { return *FLinks; }

    // True when the state changed.
    bool SetTransportPlaying(int32_t Mode, int32_t Flags);
    void SetSongMode(int32_t Mode, int32_t Flags);
    void SetRecordArmed(bool Armed);
    void UpdateRecordingState();
    void UpdateRecordFilter();
    void SetRecordFilter(int32_t Bits);
    // Any thread: the engine ended a recording pass.
    void EndRecordingPass();
    // A note or control arrived while playback may wait for one; off the GUI thread it is posted.
    void StartPlaybackOnInput();
    int32_t ResetPlayPosToStart();

    // Where playback is (SongPosition.cpp), with the SongPos_ flags. Ticks below 0: that much
    // count-in before 0.
    void SetSongPos(double Ticks, int32_t Flags);
    // The range the mode loops over; under the mixer lock.
    void UpdatePlayRange();
    // The song's length in whole bars, or the current pattern's length.
    int32_t PlayLength() const;
    // After an edit that moved lengths, loops or channels: the patterns and clips are started
    // again where playback stands, keeping the values and the held voices.
    void ResyncSongPos();
    // While playback starts at its position, before the play state says so.
    bool PlaybackStarting() const { return FHoldPlayStartMarker; }

    // The play state and the count-in (TransportSupport.cpp).
    void SetPlayState(int32_t State);
    void SetPlayStateWithPrecount(int32_t State);
    void EndPrecount(bool Stop);
    void StartPlayback();
    void SetPlayStartMarker(int32_t Tick);
    double GetPrecountTicksF();
    int32_t GetPrecountTicks(bool RoundUp);
    void SetCurrentPattern(int32_t Pattern);
    void SetTempoNudge(double Factor);
    void PanicReset();
    // All notes off on every MIDI output without a script.
    void SendAllNotesOff();
    // Mode 1 also resets every plugin.
    void ResetAllChannels(int32_t Mode, bool StopVoices);
    void EndPlayingEventChannels();
    void PausePlaybackForChange();
    void ResumePlaybackAfterChange();
    void ReleaseRecordBtn();
    // The position where stopped playback resumes (the song's stopped position).
    double SongPosTicks() const;
    void SetSongPosTicks(double Ticks);

    // The audio thread's side of the mix routine's links.
    void PrecountEnded();
    bool IsRecording() const { return FRecordMode.load(std::memory_order_relaxed) > 0; }

    int32_t RecordMode() const { return FRecordMode.load(std::memory_order_relaxed); }

    int32_t PlayStartMarker = -1;
    int32_t SliderPos = 0;
    std::atomic<bool> WaitForInputActive{false};
    int32_t RecordFilter = 15;
    int32_t ActiveRecordFilter = 0;
    bool PerformanceMode = false;
    int32_t PerformanceStart = 0;
    bool StartOnInputOption = false;
    bool StartOnInputWhenRecording = false;
    bool LoopRecord = false;
    // The record and view options of the main window's buttons.
    bool BlendRecordOption = false;
    bool AutoScrollOption = false;
    bool TypingKeyboardToMIDI = true;
    bool RecordWhenPlaying = false;
    bool PrecountOption = true;
    int32_t PrecountBars = 1;
    int32_t PrecountTicks = -1;
    bool RememberStartOption = true;
    double PreRoll = -1.0;
    // The play range's end the user set; -1 none.
    int32_t PlayRangeEnd = -1;
    int32_t PausedForChange = 0;
    bool AutoSavePending = false;
    // A song-position reset waits for the next pattern change.
    bool SongPosResetPending = false;
    // The play glyph as last shown: "s" up, "t" down, "u" down while waiting; 0xAARRGGBB.
    char16_t PlayGlyph = u's';
    uint32_t PlayGlyphColor = 0;
    // The hint of a pause, before the position.
    static constexpr const char16_t* PauseHint = u"Пауза на  ";

    // Controls set by hand while playing, under the recording lock: playback leaves them alone
    // until the stop.
    TPICriticalSection RecordingLock;
    std::vector<int32_t> TouchedEvents, TouchedEventsHeld;
    bool IsEventTouched(int32_t ID);
    void TouchEvent(int32_t ID, bool Held);
    // Playback drives ID again (it was given a controller link).
    void UntouchEvent(int32_t ID);

private:
    void StartTransport(int32_t Flags);
    void StopTransport();
    void ShowTransportChange(int32_t Mode);
    void AfterStop();
    void UpdatePlayGlyph();
    void UpdatePlayIndicators();
    // The start marker's arrows and display, drawn again.
    void ShowPlayStartMarker();

    TEngineObjects& E;
    TTransportLinks* FLinks;
    std::atomic<int32_t> FRecordMode{0};
    bool FHoldPlayStartMarker = false;
};
