/*
 * Opens the remote-control link dialog on the project's link lists and supplies what it shows:
 * parameter names, and plugin outputs and automation clips as controllers. Both controller lists
 * are built afresh from the live plugin and channel lists on each call. The generic link window
 * reuses the name lookup and the auto-detection setting.
 */
#include "engine/app/EngineLinkDialog.h"

#include "Units/base/QuickRegIniFile.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/midi/MIDIInputForm.h"
#include "engine/mixer/DSP_Plugins.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/EngineGUIPosts.h"

namespace {
// Where the settings window keeps its controls, and its auto-detection box.
const char16_t* const SettingsWindowSection = u"General\\MIDIForm";
const char16_t* const AutoRemoteName = u"AutoRemoteBox";
} // namespace

void TEngineLinkDialog::ShowRemoteControlForm(const std::vector<int32_t>& EventIDs)
{
    ::ShowRemoteControlForm(E.MIDI().RemoteControlLists(), *this, AppSettingsFile, EventIDs);
}

bool TEngineLinkDialog::EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner)
{
    TEventValues* Values = InstalledEventValues();
    if (!Values)
        return false;
    std::u16string LongName;
    Name = Values->GetEventIDName(ID, LongName);
    // The flag belongs to the lookup just made, so it is read before any other. Name has already
    // been written when this returns false.
    if (Values->LastNameUnknown)
        return false;
    // The last separator splits owner from parameter: "Bass - Lead - Volume" gives the owner "Bass
    // - Lead", and a long name without one gives an empty owner.
    const size_t Dash = LongName.rfind(u" - ");
    Owner = Dash == std::u16string::npos ? std::u16string() : LongName.substr(0, Dash);
    return true;
}

int32_t TEngineLinkDialog::ChannelCount() { return E.Rack().ChanList.Count(); }

void TEngineLinkDialog::SelectOnlyChannel(int32_t Index)
{
    // Index has to name an existing channel, from 0 to ChannelCount() - 1, since the result is
    // dereferenced.
    SelectChannelAlone(E.Rack(), *E.Rack().ChanList.GetChannel(Index));
}

std::vector<TInternalController> TEngineLinkDialog::PluginControllers()
{
    std::vector<TInternalController> Items;
    const TQuickList& Plugins = E.Hosting().GlobalPluginList;
    for (int32_t I = 0; I < Plugins.Count(); ++I) {
        const TDSPPlugin& P = *static_cast<const TDSPPlugin*>(Plugins.Get(I));
        if (P.NumOutCtrls() == 0)
            continue;
        // This entry has no event ID and comes before the plugin's controllers; it is added even
        // if none of them has a name.
        Items.push_back({u"-" + P.GetEditorCaption(0)});
        for (int32_t C = 0; C < P.NumOutCtrls(); ++C) {
            const std::u16string Name = P.GetOutCtrlName(C);
            // Unnamed outputs are left out but keep their place in the numbering: with names on
            // outputs 0 and 2 only, the IDs are the base and the base + 2.
            if (!Name.empty())
                Items.push_back({P.GetValidName(0) + u" - " + Name, P.GetRECEventID_Plugin() + C});
        }
    }
    return Items;
}

std::vector<TInternalController> TEngineLinkDialog::AutomationClips()
{
    std::vector<TInternalController> Clips;
    const TChanList& Channels = E.Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I) {
        const TPublicChannel& C = *Channels.GetChannel(I);
        if (C.ChanType == ChanType_AutoClip)
            Clips.push_back({C.GetValidName(0), C.RECEventID});
    }
    return Clips;
}

void TEngineLinkDialog::ShowHint(const std::u16string& Text) { E.Posts().ShowHintMsg(Text); }

bool TEngineLinkDialog::AutoDetectController()
{
    // Detection is off when there is no settings file or no stored value.
    return AppSettingsFile && AppSettingsFile->ReadInteger(SettingsWindowSection, AutoRemoteName, 0) != 0;
}

void TEngineLinkDialog::UntouchEvent(int32_t ID) { E.Transport().UntouchEvent(ID); }
