/*
 * Carries out what a channel asks of the rest of the engine: its voices, the rack window, the
 * transport and the MIDI controllers. Requests to the rack window are dropped while StepSeqForm is
 * null, so a channel can make them when there is no window.
 */
#include "engine/app/EngineChannelLinks.h"

#include "engine/app/EngineBassSynth.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/LoadedChannels.h"
#include "engine/app/Transport.h"
#include "engine/channels/Channel.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceBulkOps.h"
#include "engine/mixer/VoiceEngine.h"

void TEngineChannelLinks::KillChannelVoices(TChannel& Channel) { KillPluginVoices(E.Voices(), &Channel); }

// Under the mixer lock, after the colour group's table changed.
void TEngineChannelLinks::InvalidateArpSteps(TChannel& Channel, int32_t Color)
{
    // A voice is marked only when both its channel and its colour match. The flag is set here and
    // not cleared, so calling this twice does no more than calling it once.
    TVoiceEngine& Voices = E.Voices();
    for (int32_t I = 0; I < Voices.ActiveVoiceCount(); ++I) {
        TMixVoice& V = *Voices.Voice(I);
        if (V.ParentChannel == &Channel && V.Color == Color)
            V.InvalidArpStep = true;
    }
}

// Each call makes a new synth that the caller owns; the channel passed in has no influence on it.
std::unique_ptr<TChannelBassSynth> TEngineChannelLinks::CreateBassSynth(TChannel&)
{
    return std::make_unique<TEngineBassSynth>();
}

void TEngineChannelLinks::RearrangeRack(TPublicChannel* ScrollTo)
{
    if (StepSeqForm)
        StepSeqForm->RearrangeRack(ScrollTo);
}

void TEngineChannelLinks::ResyncPlayPosition() { E.Transport().ResyncSongPos(); }

// The :: is needed because the plain name would find this method, which takes no argument.
void TEngineChannelLinks::ValidateChannels() { ::ValidateChannels(E); }

void TEngineChannelLinks::ScrollRackTo(TPublicChannel& Channel, int32_t Margin)
{
    if (StepSeqForm)
        StepSeqForm->ScrollRackTo(Channel, Margin);
}

void TEngineChannelLinks::RefreshRow(TPublicChannel& Channel)
{
    if (StepSeqForm)
        StepSeqForm->RefreshRow(Channel);
}

void TEngineChannelLinks::SelectedChannelChanged() { E.MIDIDevices().Controllers().NotifyControllersChannelChanged(); }
