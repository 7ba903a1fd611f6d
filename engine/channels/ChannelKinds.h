#pragma once
// The kinds of channel, with each kind's default colour and name, and the settings of the
// rack row's pan and volume knobs for a kind.
#include <cstdint>
#include <string>
#include <string_view>

enum : int32_t {
    ChanType_Sampler = 0,
    ChanType_KV720 = 1,
    ChanType_Generator = 2,
    ChanType_Layer = 3,
    ChanType_AudioClip = 4,
    ChanType_AutoClip = 5,
    ChanTypeCount = 6,
};

enum : int32_t {
    GenType_None = 0,
    GenType_HostVoices = 1,  // a native generator playing through the host's sample voices
    GenType_OwnVoices = 2,
    GenType_Layer = 3,
    GenType_AutoClip = 4,
};

// Windows colour 0x00BBGGRR.
int32_t ChannelTypeColor(int32_t ChanType);
std::u16string ChannelTypeName(int32_t ChanType);
bool IsValidChannelType(int32_t ChanType);

// What a rack row's knob shows of the value it carries.
struct TRowKnobSettings {
    int32_t Default = 0;
    bool HasDetent = false;
    std::u16string_view Hint;  // one of the fixed texts, not copied into every channel
};

struct TRowKnobs {
    TRowKnobSettings Pan, Vol;
};

// An automation clip's knobs are its minimum and maximum output; every other kind's are pan
// and volume.
TRowKnobs RowKnobsForType(int32_t ChanType);
