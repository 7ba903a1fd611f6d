#pragma once
// The seek: everything that plays is put where it would be had playback run to a tick: the
// patterns started by playlist clips (or the current pattern), audio and automation clips
// already sounding, the automation values up to the tick, the bass synth's LFO and the
// tempo-synced modulation. Under the mixer lock; it takes the recording lock, then the
// event-position lock.
#include <cstdint>

class TEngineObjects;

// KeepVoices (a resync after an edit): clip voices are cut at once rather than released.
// ApplyAutomation: the pattern readers' values up to the tick are set.
void SeekAllEventChannels(TEngineObjects& E, int32_t Tick, bool KeepVoices, bool ApplyAutomation);
// The bass synth's LFO phase, the tempo-synced modulation, then every event channel.
void SeekEngineToTick(TEngineObjects& E, int32_t Tick);
// A 32-bit phase accumulator that ran Samples samples at the LFO rate's step.
uint32_t BassSynthLFOPhaseAt(int64_t Samples, int32_t Rate);
