/*
 * Finds the plugin form above a control and reports its tracking page and channel; Place stays
 * untouched when no form is found.
 */
#include "engine/mainwindow/ParamMenuWindowPlaces.h"

#include "Units/host/engine/PluginForm.h"
#include "engine/channels/PublicChannel.h"

bool TPluginWindowPlaces::PluginWindowPlace(TControl& Control, TPluginWindowPlace& Place)
{
    for (TWinControl* P = Control.Parent(); P; P = P->Parent()) {
        auto* Form = dynamic_cast<TPluginForm*>(P);
        if (!Form)
            continue;
        Place.TrackTargetNum = Form->ChannelControls().TrackTargetNum;
        Place.EnvTargetNum = 0;
        const TPublicChannel* Channel = Form->ChannelControls().Channel();
        // The channel number is the event ID's upper half: 0x00030005 >> 16 gives 3.
        Place.Channel = Channel ? Channel->RECEventID >> 16 : 0;
        return true;
    }
    return false;
}
