#pragma once
// A controller link: a control (a MIDI control's id, or an internal source's event id) drives
// a target event id, through an optional shared formula and with optional smoothing.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/channels/RecEvents.h"

class TFormulaEval;

constexpr int32_t NoLinkTarget = 0x7FFFFFFF;
constexpr int32_t DefaultSmoothSpeed = 469; // about 200 ms
constexpr int32_t RemoteControlSavedSize = 20;

// Event id ranges: the channels' parameters, the mixer's, and the mixer's omni form (track 255).
constexpr int32_t LastChannelEventID = 0x0FFFFFFF;
constexpr int32_t FirstMixerEventID = 0x20000000;
constexpr int32_t LastMixerEventID = 0x3FFFFFFF;
constexpr int32_t FirstOmniTrackID = 0x3FC00000;
constexpr int32_t LastTrackItem = 7935; // above it a mixer item may follow the current track

// Link flags.
constexpr int32_t RC_CanAutomate = 1; // internal links: the target may be recorded
constexpr int32_t RC_Smoothing = 2;
constexpr int32_t RC_MIDILink = 4;
constexpr int32_t RC_InternalLink = 8;
constexpr int32_t RC_Marked = 0x10; // edited in the link dialog

// Control ids: number in the low 16 bits, MIDI channel 0..15 above, port + 1 from bit 22.
int32_t MakeControlID(int32_t Port, int32_t Channel, int32_t Number);
void SplitControlID(int32_t ID, int32_t& Port, int32_t& Channel, int32_t& Number);

// What omni targets follow now.
class TRemoteControlTargets {
public:
    virtual ~TRemoteControlTargets() = default;
    virtual int32_t FirstSelectedChannel() { return -1; } // -1: none selected
    virtual int32_t CurrentFXTrack() { return 0; }
};

struct TRemoteControl {
    TRemoteControl() = default;
    ~TRemoteControl() { ReleaseFormula(); }
    TRemoteControl(const TRemoteControl&) = delete;
    TRemoteControl& operator=(const TRemoteControl&) = delete;

    TFormulaEval* MapFormulaEval = nullptr; // nullptr: values pass unchanged
    int32_t ControlID = 0;
    int32_t Dummy = 0;
    int32_t EventID = 0;
    int32_t Flags = 0;
    int32_t SmoothSpeed = DefaultSmoothSpeed; // -1024..1024; negative: one-pole smoothing

    uint16_t EventItemID() const { return uint16_t(uint32_t(EventID) & 0xFFFF); }
    uint16_t EventChanID() const { return uint16_t(uint32_t(EventID) >> 16); }
    int32_t ListIndex() const { return (Flags / 8) & 1; }

    // Follows the rack's first selected channel, or the current mixer track.
    bool HasOmniChannel() const { return EventChanID() == OmniChannel && EventID <= 0x0FFFFFFF; }
    bool HasOmniTrack() const { return (uint32_t(EventID) >> 22) == 255; }
    bool HasOmniTarget() const { return HasOmniChannel() || HasOmniTrack(); }

    void ReleaseFormula();
    // The target as it applies now, NoLinkTarget when an omni channel target has no channel.
    int32_t GetCurrentEventID(TRemoteControlTargets& Targets) const;

    // The saved fields, little-endian, in the order projects store them.
    std::array<uint8_t, RemoteControlSavedSize> SavedData() const;
    void SetSavedData(const std::array<uint8_t, RemoteControlSavedSize>& Data);
};

std::unique_ptr<TRemoteControl> NewRemoteControl(int32_t Flags);
// Every field; the formula is shared.
void CopyRemoteControl(TRemoteControl& Dest, const TRemoteControl& Source);
