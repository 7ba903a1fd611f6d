/*
 * Finds the plugin window a control lies on by climbing its parents, then copies that window's
 * page numbers and channel into Place. Place is written only when a window is found.
 */
#include "engine/mainwindow/ParamMenuPluginWindows.h"

#include "Units/host/engine/PluginForm.h"
#include "engine/channels/PublicChannel.h"

bool TParamMenuPluginWindows::PluginWindowPlace(TControl& Control, TPluginWindowPlace& Place)
{
    for (TWinControl* P = Control.Parent(); P; P = P->Parent())
        if (auto* Window = dynamic_cast<TPluginForm*>(P)) {
            Place.TrackTargetNum = Window->ChannelControls().TrackTargetNum;
            Place.EnvTargetNum = Window->EnvTargetNum;
            // An effect slot's window has no channel: its controls name no channel event.
            auto* Channel = dynamic_cast<TPublicChannel*>(Window->Plugin);
            // Channel 0 is also a valid number, so the true result alone does not tell that the
            // window has a channel.
            Place.Channel = Channel ? Channel->ChanIndex : 0;
            return true;
        }
    return false;
}
