#pragma once
// Finding the tempo by tapping: each tap's interval joins a running mean, an irregular tap
// starts the count again, and a tap may set the tempo, mute the first taps, sound a tick and
// pull playback onto the taps. The mute and the pull only write the mix routine's tempo-and-
// fade state under the mixer lock; the audio thread carries them out. GUI thread only.
#include <cstdint>
#include <string>

class TEngineObjects;

// What a tap does.
enum : int32_t {
    Tap_Tick = 1,       // a metronome tick even with the metronome off
    Tap_SetTempo = 2,   // the tempo found goes to the main tempo control
    Tap_Hint = 4,       // the progress in the hint bar
    Tap_Resync = 8,     // playback pulled into phase with the taps
    Tap_Mute = 16,      // the audio muted during the first taps (with the mute option on)
};
inline constexpr int32_t GlobalTapFlags = Tap_SetTempo | Tap_Hint | Tap_Resync | Tap_Mute;
// The gauge's full count.
inline constexpr int32_t TapGaugeMax = 17;

// What a tap asks of the main window and the tap window.
class TTempoTapLinks {
public:
    virtual ~TTempoTapLinks() = default;
    // The main tempo control at BPM; Release also ends its interaction.
    virtual void SetMainTempo(double BPM, bool Release) = 0;
    virtual void ShowGaugeHint(const std::u16string& Text, int64_t Value, int64_t Max) = 0;
    // The tap window, when open, shows the new count and tempo.
    virtual void TapDisplayChanged() = 0;
};

// How a pull onto the grid plays: the next Ticks ticks at SpeedFactor times the tempo.
struct TTapResync {
    int32_t Ticks;
    double SpeedFactor;
};
// From the play time PlayTicks to the nearest multiple of Grid, over at least a beat.
TTapResync TapResyncAdjust(double PlayTicks, int32_t Grid, int32_t PPQ);

class TTempoTap {
public:
    TTempoTap(TEngineObjects& Engine, TTempoTapLinks& Links);

    // The tempo this tap found in BPM, or -1.
    double RegisterTempoTap(int32_t Flags);
    // While playing, with the mute option on or forced: the audio fades back in over Ticks.
    void StartTapMute(int32_t Ticks, bool Force);
    void ResyncToTap(int32_t Grid, int32_t Flags);
    // The count starts again.
    void Restart();

    double LastTapTime = 0;
    double IntervalSum = 0;
    int32_t TapCount = 0;
    double LastTempo = -1;
    bool TapMuteOption = true;

private:
    double TapTime() const;
    std::u16string HintText(double Tempo) const;

    TEngineObjects& E;
    TTempoTapLinks& FLinks;
};
