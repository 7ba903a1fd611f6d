#pragma once
// The host's song time and tempo: its position mapped onto the project's ticks (wrapped into
// the pattern loop while a pattern plays), handed to the GUI thread as a move and play request,
// and, while in sync, a move only when the engine has drifted an eighth of a tick or more.
// Any thread; takes the mixer lock.
#include <cstdint>

class TEngineObjects;

// Drift at or past this many ticks moves the song to the host's position.
constexpr double HostResyncTicks = 0.125;
// Flags bit 0 of SetSongMixingTime: keep in sync, rather than take the position as a request.
constexpr int32_t HostTimeKeepInSync = 1;

// Time in quarter notes.
void FollowHostSongTime(TEngineObjects& E, double Time, int32_t Playing, int32_t Flags);
// The project takes the host's tempo only with the slave-tempo option on.
void FollowHostTempo(TEngineObjects& E, float Value);
