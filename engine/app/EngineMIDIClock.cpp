#include "engine/app/EngineMIDIClock.h"

#include "Units/base/Rounding.h"
#include "engine/app/AppSettings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/OfflineRender.h"

namespace {

constexpr int32_t ClocksPerStep = 6;

} // namespace

int32_t ValidSyncType(int32_t Stored)
{
    return Stored >= SyncType_MIDIClock && Stored <= SyncType_LastMTC ? Stored : SyncType_MIDIClock;
}

TEngineMIDIClock::TEngineMIDIClock(TEngineObjects& E)
    : E(E), FClock(E.MIDIOutLock(), E.MIDIDevices().Lists().MIDIClockOutputs, E.MIDI().Outputs(), *this, FPacer)
{
}

TEngineMIDIClock::~TEngineMIDIClock() { FClock.StopMIDIThread(); }

TMIDIClockStart TEngineMIDIClock::ClockStart()
{
    TSongState& Song = E.Song();
    TMIDIClockStart Start;
    if (AppSettings) {
        Start.SyncType = ValidSyncType(AppSettings->SyncType);
        Start.MTCOffset = AppSettings->MTCOffset;
    }
    Start.TicksPerClock = Song.TicksPerStep / ClocksPerStep;
    Start.TicksPerHalfBeat = Song.TicksPerStep * Song.StepsPerBeat / 2;
    Start.StepsPerBeat = Song.StepsPerBeat;
    // The start's own relocation is heard a buffer later and then shifts the last tick: counted
    // on the timeline before it, a clock would first send one clock for every fourth tick the
    // output ran since the last play.
    Start.StartTick = int32_t(Round(Song.GetSongPosTicks())) + Song.UnheardClockShift();
    Start.BeatOffset = Song.SongMode ? Song.SongStartTime : 0;
    Start.SongMIDIOut = E.MIDIDevices().MIDIOutputEnabled();
    Start.Rendering = E.Render().Rendering();
    return Start;
}

int32_t TEngineMIDIClock::PlayPosTicks() { return E.Song().GetPlayPosTicks(); }

int64_t TEngineMIDIClock::HeardSamplePos() { return E.Song().GetHeardSamplePos(); }

int32_t TEngineMIDIClock::SampleRate() { return E.Mix().MixSampleRate; }

void TEngineMIDIClock::SendMIDISongPos() { E.Song().SendMIDISongPos(); }

void TEngineMIDIClock::DebugLog(const std::string& Line) { E.Posts().AppendDebugLogLine(Line); }
