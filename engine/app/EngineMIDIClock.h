#pragma once
// The program's MIDI clock: it follows the song's heard position, sends to the MIDI devices'
// sync list, releases plugin MIDI to the engine's outputs, and takes its sync type and time code
// offset from the settings. The transport starts and stops it; the plugin host queues to it;
// the song's position pointer and jumps reach it through the song time links.
#include "engine/midi/MIDIClock.h"
#include "engine/midi/MIDIClockPacer.h"

class TEngineObjects;

class TEngineMIDIClock final : public TMIDIClockLinks {
public:
    explicit TEngineMIDIClock(TEngineObjects& E);
    ~TEngineMIDIClock() override;

    // The clock state from the song, then the thread.
    void StartMIDIThread() { FClock.StartMIDIThread(ClockStart()); }
    // What a start now sets: the song's time base and position, the settings, the switches.
    TMIDIClockStart ClockStart();
    void StopMIDIThread() { FClock.StopMIDIThread(); }
    TMIDIClock& Clock() { return FClock; }

    int32_t PlayPosTicks() override;
    int64_t HeardSamplePos() override;
    int32_t SampleRate() override;
    void SendMIDISongPos() override;
    void DebugLog(const std::string& Line) override;

private:
    TEngineObjects& E;
    TMillisecondPacer FPacer;
    TMIDIClock FClock;
};

// Stored sync types outside the list are taken as MIDI clock.
int32_t ValidSyncType(int32_t Stored);
