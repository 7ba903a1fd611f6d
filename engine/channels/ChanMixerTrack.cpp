// A channel's mixer track: whether it plays into one, the track it targets, and the look and
// name an unnamed track takes from it.
#include "Units/base/AllTools_Color.h"
#include "engine/channels/ChannelColors.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>

namespace {
constexpr int32_t ChanTrackKV720PortaTime = 1024;
}

bool TPublicChannel::IsRoutedToMixer() const
{
    if (ChanType == ChanType_Layer || ChanType == ChanType_AutoClip)
        return false;
    return !(PluginInfoFlags() & PlugFlag_NoMixerOutput);
}

void TPublicChannel::AutoFXTrack(TMixerTracks& Mixer, int32_t TrackNum)
{
    if (TrackNum < 0 || TrackNum >= FXTrackCount || !Mixer.Track(TrackNum).Name.empty())
        return;
    TFXTrack& Track = Mixer.Track(TrackNum);
    Track.IconIndex = IconIndex;
    // The track keeps the channel's hue and saturation at the brightness of the default track.
    float H, S, L, DefaultH, DefaultS, DefaultL;
    ColorToHSL(uint32_t(Color), H, S, L);
    ColorToHSL(uint32_t(DefaultFXTrackColor), DefaultH, DefaultS, DefaultL);
    float Luminance = float(ColorLuminance(HSLToColor(H, S, DefaultL)));
    if (Luminance <= 0)
        Luminance = 1;
    const float Lightness = DefaultL * float(ColorLuminance(uint32_t(DefaultFXTrackColor))) / Luminance;
    Track.Color = NormalizeChannelColor(int32_t(HSLToColor(H, S, std::clamp(Lightness, 0.0f, 1.0f))));
    Mixer.SetFXTrackName(TrackNum, GetValidName(0));
}

void TChannel::SetTargetFXTrack(int32_t Value)
{
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        FTargetFXTrack = Value;
    }
    Rack.Links.TargetFXTrackChanged(*this);
}

void TPublicChannel::SetTargetFXTrack(int32_t Value)
{
    TChannel::SetTargetFXTrack(Value);
    Rack.Links.RefreshRow(*this);
}

void TChannel::TranslateKV720()
{
    Monophonic = 1;
    PortaTime = ChanTrackKV720PortaTime;
    UpdateTimes();
    SetCutByItself(true);
}
