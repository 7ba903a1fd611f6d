#pragma once
// Controller movements to event values: an absolute position (0..65536), a relative movement in
// detents, or a toggle (a relative movement of 0), through a link's formula, set at once or
// handed to the value glide list. Called on the GUI thread by MIDI devices and links.
#include <cstdint>

class TControllerLink;
class TEventValues;

// Targets standing for the last tweaked ID and the one before it.
inline constexpr int32_t LastTweakedTarget = -32;
inline constexpr int32_t PrevTweakedTarget = -31;

// Mode below 1 absolute, else relative. Smoothing 0 sets at once, else it is the glide time.
// The result is SetEventValue's when set at once.
int32_t ProcessControllerValue(TEventValues& Values, int32_t Target, int32_t Value, int32_t Flags, int32_t Smoothing,
                               int32_t Mode, float Speed, TControllerLink* Link);
// The new value of ID after Delta detents (0: a toggle) from CurValue (NoEventID: read it); it
// is not set.
int32_t SetEventValueFromController(TEventValues& Values, int32_t ID, int32_t Delta, float Speed, TControllerLink* Link,
                                    int32_t CurValue);
// A 16.16 value through the link's formula (identity without one), clamped to 0..1.
int32_t MapLinkValue(TControllerLink* Link, int32_t Value);
