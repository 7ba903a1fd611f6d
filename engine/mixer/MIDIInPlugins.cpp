/*
 * Hands Msg to the listed slots in turn, passing over Except and slots without a plugin; once it
 * becomes -1 the walk ends and later plugins hear nothing.
 */
#include "engine/mixer/MIDIInPlugins.h"

#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/PluginHosting.h"

bool OfferToMIDIInPlugins(const TPluginHosting& Hosting, int32_t& Msg, const TDSPPlugin* Except)
{
    const TQuickList& Inputs = Hosting.MIDIInPluginList;
    for (int32_t I = 0; I < Inputs.Count(); ++I) {
        auto* Slot = static_cast<TDSPPlugin*>(Inputs.Get(I));
        if (Slot == Except || !Slot->BrivoPlug)
            continue;
        Slot->BrivoPlug->MIDIIn(Msg);
        if (Msg == -1)
            return false;
    }
    return true;
}
