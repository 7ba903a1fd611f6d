/*
 * Walks the engine's list of clip voices and steps the articulator of those playing. Position,
 * parameters and last level sent live in the voice, so a steady level causes no link traffic.
 */
#include "engine/mixer/AutomationClipVoices.h"

#include "Units/base/QuickLists.h"
#include "engine/channels/Channel.h"
#include "engine/channels/PLClipPlayback.h"
#include "engine/mixer/MixVoice.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"

void StepAutomationClipVoices(TVoiceEngine& Engine)
{
    TQuickList& List = *Engine.Mix.AutomationClipVoices;
    for (int32_t I = 0; I < List.Count(); ++I) {
        auto* V = static_cast<TMixVoice*>(List.Get(I));
        if (V->MixState != MS_Playing)
            continue;
        TChannel& C = *V->ParentChannel;
        const TACArticulator& Art = *C.ACArticulator;
        const double Scale = Art.Envelope->TimeScale();
        // A full step, until the position reaches its maximum; from then on the overshoot in
        // ticks: 10.5 against 10 at scale 2 gives 0.25.
        double Time = 1;
        if (V->ACPos >= V->ACMaxPos) {
            Time = (V->ACPos - V->ACMaxPos) / Scale;
            V->Release();
        }
        Art.Params_Process(V->ACArtParams, Time);
        V->ACPos += Scale;
        const int32_t Level = AutomationLevel(V->ACArtParams.OutLevel);
        if (Level != V->ACLastOutLevel) {
            Engine.Links.ApplyValueToLinks(C.RECEventID, Level);
            V->ACLastOutLevel = Level;
        }
    }
}
