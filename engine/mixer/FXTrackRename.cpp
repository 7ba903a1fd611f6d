/*
 * Names mixer tracks and passes the change on. PromptFXTrackName gathers the tracks, runs the
 * dialog and stores the colour and icon; names go through SetFXTrackName, which also renames the
 * track's plugin slots and ends in TracksRenamed, where controllers, native plugins and the mixer
 * are told.
 */
#include "engine/mixer/MixerTracks.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"
#include "engine/channels/ChannelColors.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <vector>

void TMixerTracks::SetFXTrackName(int32_t Index, const std::u16string& Name)
{
    TFXTrack& T = Track(Index);
    T.Name = Name;
    for (TPluginRack* Slot : T.PluginsT)
        if (Slot)
            Slot->SetName(Slot->PluginName);
    TracksRenamed();
}

void TMixerTracks::TracksRenamed()
{
    Links.TracksChangedOnControllers();
    DispatchToNativePlugins(Hosting, 25, 0, 0);
    Hosting.Links.RefreshMixer();
}

bool TMixerTracks::PromptFXTrackName(int32_t Index, int32_t X, int32_t Y, int32_t Options)
{
    // The first of the tracks is the one the dialog edits; the others follow it.
    std::vector<int32_t> Targets{Index < 0 ? CurrentFXTrack : Index};
    // A negative Index means the current track plus the selected insert tracks. The current one is
    // already first in the list, so the loop leaves it out.
    if (Index < 0)
        for (int32_t I = 0; I <= LastInsertFXTrack; ++I)
            if (I != CurrentFXTrack && Track(I).Selected)
                Targets.push_back(I);
    const int32_t First = Targets.front();
    const std::u16string Caption =
        Targets.size() == 1 ? GetFXTrackName(Hosting, First, true) + u" Имя "
                            : u"Rename " + IntToStrPadded(int64_t(Targets.size()), 0, u' ') + u" tracks";
    std::u16string Name = Track(First).Name;
    int32_t Color = Track(First).Color, Icon = Track(First).IconIndex;
    // The dialog edits local copies, so cancelling leaves the tracks as they were.
    if (!Hosting.Links.RenameDialog(X, Y, Caption, Name, Color, Icon,
                                    ProgramFolder + u"System/Config/NamePresets_MixerTrack.txt", Options | 4))
        return false;
    Track(First).IconIndex = Icon;
    Track(First).Color = NormalizeChannelColor(Color);
    Links.RefreshStrip(First);
    SetFXTrackName(First, Name);
    for (size_t I = 1; I < Targets.size(); ++I) {
        TFXTrack& T = Track(Targets[I]);
        // The followers take the colour as normalized above, but the icon and name only where they
        // have none, meaning icon 0 or an empty name. A name already set is passed again, which
        // still refreshes the plugins and the mixer.
        T.Color = Track(First).Color;
        if (T.IconIndex == 0)
            T.IconIndex = Icon;
        Links.RefreshStrip(Targets[I]);
        SetFXTrackName(Targets[I], T.Name.empty() ? Name : T.Name);
    }
    Links.RefreshMixerControls();
    return true;
}
