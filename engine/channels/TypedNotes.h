#pragma once
// The computer keyboard as a piano, and the one note router that typed keys and MIDI
// controllers share: on a plain MIDI channel the selected channel plays the note; the channels
// the settings give roles to trigger channels, jump between markers, mute and solo, or launch
// the playlist's live clips. GUI thread.
#include "engine/channels/TypingLayout.h"

#include <array>
#include <cstdint>
#include <string>

class TChannelRack;
class TKeyboardNotes;
class TKeyCommandLinks;
class TMillisecondClock;
class TPositionCommands;
class TPublicChannel;
class TSongState;

inline constexpr int32_t NoMIDIChanRole = -1;
inline constexpr uint32_t KeyDataAutoRepeat = 1u << 30;

// The settings window's MIDI channel roles (the chosen channel minus 1, NoMIDIChanRole none).
struct TMIDIChanRoles {
    int32_t MultiChanSelect = NoMIDIChanRole;     // omni: white keys play channels
    int32_t PLMarkerChanSelect = NoMIDIChanRole;  // song-marker jumps
    int32_t MuteChanSelect = NoMIDIChanRole;
    int32_t PLLiveChanSelect = NoMIDIChanRole;
    bool MuteRelBox = false;  // the mute channel acts on note-offs too
};

class TTypedNotes {
public:
    TTypedNotes(TChannelRack& Rack, TKeyboardNotes& Keys, TPositionCommands& Positions, TKeyCommandLinks& Links,
                TMillisecondClock& Clock);

    void LoadTypingKeyboardLayout(const std::u16string& LayoutName = DefaultTypingLayout);
    // Stored at once; the main window's options read it back at start.
    void SetTypingOctave(int32_t Value);

    // The key message's data word: scan code in bits 16..24, auto-repeat in bit 30. True when
    // the key belongs to the layout (the caller swallows it) or, for key-up, a note ended.
    bool TypedKeyDown(uint32_t KeyData);
    bool TypedKeyUp(uint32_t KeyData);
    // Velocity > 0 a note-on, else a note-off; typed keys come as MIDI channel 0.
    void PlayTypedNote(int32_t Note, int32_t Velocity, int32_t MIDIChan);
    // Sustain from a MIDI port.
    void HoldFromController(int32_t Value, int32_t MIDIChan);

    TTypingKeyMap TypingKeyMap = FreeTypingKeyMap();
    int32_t TypingOctave = 0;
    std::array<int8_t, 128> TypedKeyCount{};
    TMIDIChanRoles Roles;
    // The live key zone.
    int32_t LiveRowOffset = 0, LiveColOffset = 0;
    bool LiveBigSteps = false;
    int32_t LiveLaunchFlags = 0;

private:
    // The channel the MIDI channel plays: the (MIDIChan + 1)-th selected one, else the last.
    TPublicChannel* SelectedChannelFor(int32_t MIDIChan) const;
    TPublicChannel* ChannelAt(int32_t Index) const;
    void PlayTimed(int32_t Note, int32_t Velocity);
    void OmniNote(int32_t Note, int32_t Velocity);
    void MarkerNote(int32_t Note, bool On);
    // False when live mode does not take the note.
    bool LiveNote(int32_t Note, bool On);
    void MuteNote(int32_t Note);

    TChannelRack& FRack;
    TKeyboardNotes& FKeys;
    TPositionCommands& FPositions;
    TKeyCommandLinks& FLinks;
    TMillisecondClock& FClock;
};
