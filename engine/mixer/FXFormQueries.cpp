/*
 * Finds the track strip or plugin slot under a screen point, steps the editor focus along the
 * current track's slots, and loads a file dropped on the window. The lookups take screen
 * coordinates, so a drop converts its client point first. A drop also selects the track under it
 * before looking for a slot, because the shared panel's rows are read from the current track.
 */
#include "engine/mixer/FXForm.h"

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginPresetLinks.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>

namespace {

// The far edges are exclusive: a control 20 wide is hit at X 0 to 19. Only the control's own
// visibility is tested, not its parents'.
bool ShownAt(TControl& Control, TPoint Screen)
{
    if (!Control.Visible())
        return false;
    const TPoint P = Control.ScreenToClient(Screen);
    return P.X >= 0 && P.Y >= 0 && P.X < Control.Width() && P.Y < Control.Height();
}

} // namespace

int32_t TFXForm::GetFXTrackAt(TPoint P)
{
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TMixerTrackBtn* Strip = FControls[size_t(T)].BackBtn;
        // A strip scrolled out of its panel still has bounds that could hold the point, so the
        // panel must hold it too.
        if (!Strip || !Strip->Parent() || !ShownAt(*Strip->Parent(), P))
            continue;
        if (ShownAt(*Strip, P))
            return T;
    }
    return -1;
}

// Bit 1 of Flags searches the strips and bit 2 the shared panel. Strips come first, and an empty
// spot on a strip falls through to the panel.
TPluginRack* TFXForm::GetPluginAt(TPoint P, int32_t Flags)
{
    if (Flags & 1) {
        const int32_t T = GetFXTrackAt(P);
        if (T >= 0) {
            TMixerTrackBtn& Strip = *FControls[size_t(T)].BackBtn;
            if (TPluginRack* Slot = Strip.GetSlotAt(Strip.ScreenToClient(P)))
                return Slot;
        }
    }
    const int32_t Row = Flags & 2 ? SharedSlotRowAt(P) : -1;
    return Row >= 0 ? FMixer.Track(CurrentFXTrack()).PluginsT[Row] : nullptr;
}

int32_t TFXForm::SharedSlotRowAt(TPoint P)
{
    if (!FSharedPanel->Visible() || !ShownAt(*FPluginsPanel, P))
        return -1;
    // The height is at least 1 to avoid dividing by zero. With rows of 20, Y 45 gives row 2; a
    // point below the rows gives the last slot.
    return std::clamp(FPluginsPanel->ScreenToClient(P).Y / std::max(FMixer.Options.SlotRowHeight, 1), 0,
                      FXSlotCount - 1);
}

TPluginRack* TFXForm::FocusCurrentFXTrackPlugin(int32_t Step)
{
    TFXTrack& Track = FMixer.Track(CurrentFXTrack());
    const TDSPPlugin* Focused = GetFocusedPlugin(FMixer.Hosting);
    int32_t F = -1;
    for (int32_t S = 0; S < FXSlotCount; ++S)
        if (Focused && Track.PluginsT[S] == Focused)
            F = S;
    const int32_t D = Step < 0 ? -1 : 1;
    for (int32_t I = 1; I <= 9; ++I) {
        // Adding 10 keeps the index from going negative: stepping back from slot 0 gives (0 + 10 -
        // 1) % 10 = 9. Empty and invalid slots are passed over.
        TPluginRack* Slot = Track.PluginsT[(F + 10 + I * D) % 10];
        if (Slot && Slot->IsValid()) {
            Slot->FocusEditor();
            return Slot;
        }
    }
    return nullptr;
}

bool TFXForm::DropFiles(TStringList& FileList, TPoint At, int32_t& /*Effect*/)
{
    if (FileList.Count() == 0 || UpperCase(ExtractFileExt(FileList.Strings(0))) != u".BST")
        return false;
    const TPoint DropPoint = ClientToScreen(At);
    const std::u16string& FileName = FileList.Strings(0);
    // The project is saved before the drop changes the selection or loads anything.
    FLinks.AutoSaveProject(1);
    const int32_t Track = GetFXTrackAt(DropPoint);
    if (Track >= 0)
        SetCurrentFXTrack(Track, 0);
    if (TPluginRack* Slot = GetPluginAt(DropPoint, 3))
        FMixer.Hosting.PresetLinks->LoadPluginState(*Slot, FileName);
    else
        FLinks.LoadFXTrackState(CurrentFXTrack(), FileName);
    return true;
}
