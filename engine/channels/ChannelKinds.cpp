/*
 * Looks up a channel kind's colour and name in arrays indexed by the ChanType_ numbers, so their
 * entries must keep the enum's order. A number outside the enum gets the sampler's colour but an
 * empty name.
 */
#include "engine/channels/ChannelKinds.h"

namespace {
constexpr int32_t TypeColors[ChanTypeCount] = {0x6A655C, 0x868178, 0x514F61, 0x474440, 0x787168, 0x787168};
const char16_t* const TypeNames[ChanTypeCount] = {u"Sampler", u"KV720",      u"Generator",
                                                  u"Layer",   u"Audio Clip", u"Auto clip"};
}

bool IsValidChannelType(int32_t ChanType) { return ChanType >= 0 && ChanType < ChanTypeCount; }

int32_t ChannelTypeColor(int32_t ChanType)
{
    return IsValidChannelType(ChanType) ? TypeColors[ChanType] : TypeColors[ChanType_Sampler];
}

std::u16string ChannelTypeName(int32_t ChanType)
{
    return IsValidChannelType(ChanType) ? TypeNames[ChanType] : std::u16string();
}

TRowKnobs RowKnobsForType(int32_t ChanType)
{
    if (ChanType == ChanType_AutoClip)
        return {{0, false, u"|^b^aOutput min level"}, {12800, false, u"|^b^aOutput max level"}};
    // 6400 and 10000 repeat the pan and volume of DefaultChannelLevels, so a reset knob matches a
    // new channel.
    return {{6400, true, u"|^b^aПанорамирование"}, {10000, false, u"|^b^aГромкость     "}};
}
