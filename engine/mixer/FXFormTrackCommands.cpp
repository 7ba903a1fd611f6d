// The mixer window's track commands: rename, icons, separators and groups, solo, the audio
// editor and the controller links of the tracks' levels, and the state files of the current
// track (save, open, drag out).
#include "engine/mixer/FXForm.h"

#include "Units/base/AllTools_Text.h"
#include "Units/controls/FavOpenDialog.h"
#include "Units/controls/NameEditTables.h"
#include "Units/gui/DropSourceEx.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginHosting.h"

namespace {

constexpr int32_t StripsChangedUpdate = 18;
// The name dialog opened at its colour or its icon choice.
constexpr int32_t NameDialogColorPage = 8, NameDialogIconPage = 2;
constexpr const char16_t* MixStateFilter = u"Tamborel state file (*.bst)|*.bst";
// The audio editor's channel templates, by the item's tag: editing, recording.
constexpr const char16_t* AudioEditorTemplates[2] = {u"AudioEditorTrack.bst", u"AudioLoggerTrack.bst"};

} // namespace

// Page 0 opens the dialog at neither the colour nor the icon choice.
void TFXForm::SetNameMenuClick() { FMixer.PromptFXTrackName(-1, DialogAtDefaultPlace, DialogAtDefaultPlace, 0); }

void TFXForm::SetColorMenuClick()
{
    FMixer.PromptFXTrackName(-1, DialogAtDefaultPlace, DialogAtDefaultPlace, NameDialogColorPage);
}

void TFXForm::SetIconMenuClick()
{
    FMixer.PromptFXTrackName(-1, DialogAtDefaultPlace, DialogAtDefaultPlace, NameDialogIconPage);
}

void TFXForm::IM0Click(int32_t Icon)
{
    const int32_t Track = CurrentFXTrack();
    FMixer.Track(Track).IconIndex = Icon;
    // The icon's name fills in only for an unnamed track, so a name already given survives a
    // change of icon.
    if (FMixer.Track(Track).Name.empty())
        FMixer.SetFXTrackName(Track, MixerIconName(Icon));
    UpdateAll();
    FMixer.Hosting.Posts.PostVisualUpdate(StripsChangedUpdate);
}

void TFXForm::SeparatorMenuClick(bool Value)
{
    // Covers the current track as well as the selected ones, so the command also works with
    // nothing selected.
    for (int32_t T = 0; T < FXTrackCount; ++T)
        if (FMixer.IsCurrentOrSelected(T))
            FMixer.Track(T).Separator = Value;
    UpdateAll();
}

void TFXForm::CreateGroupMenuClick()
{
    // The members are collected before the dialog opens, so the copying after it works on the same
    // tracks that got the separators.
    std::vector<int32_t> Members;
    for (int32_t T = 0; T < FXTrackCount; ++T)
        if (FMixer.IsCurrentOrSelected(T))
            Members.push_back(T);
    for (int32_t T : Members) {
        // Each unbroken run of members gets a separator at its first track and at the first track
        // after it. Members 4, 5 and 6 in a row mark 4 and 7, while members 4 and 6 mark 4, 5, 6
        // and 7. A negative neighbour is the end of that side; a run starting there is still
        // marked, and one ending there has nothing to mark.
        const int32_t Before = FMixer.NextFXTrackOnSide(T, -1);
        if (Before < 0 || !FMixer.IsCurrentOrSelected(Before))
            FMixer.Track(T).Separator = true;
        const int32_t After = FMixer.NextFXTrackOnSide(T, 1);
        if (After >= 0 && !FMixer.IsCurrentOrSelected(After))
            FMixer.Track(After).Separator = true;
    }
    const int32_t Current = CurrentFXTrack();
    // The dialog edits the current track, which then serves as the pattern: its colour goes to
    // every member, its name only to those without one. Cancelling skips this, but the separators
    // above stay.
    if (FMixer.PromptFXTrackName(Current, DialogAtDefaultPlace, DialogAtDefaultPlace, 0))
        for (int32_t T : Members)
            if (T != Current) {
                FMixer.Track(T).Color = FMixer.Track(Current).Color;
                if (FMixer.Track(T).Name.empty())
                    FMixer.SetFXTrackName(T, FMixer.Track(Current).Name);
            }
    UpdateAll();
}

void TFXForm::AutoColorGroupMenuClick()
{
    const int32_t Current = CurrentFXTrack();
    // The old selection is cleared first because the loop takes the Selected flags as the list of
    // group members; tracks left selected from before would be coloured too. The group stays
    // selected afterwards.
    DeselectAllFXTracks();
    SelectFXTrackGroup(Current, 1);
    for (int32_t T = 0; T < FXTrackCount; ++T)
        if (FMixer.Track(T).Selected) {
            FMixer.Track(T).Color = FMixer.Track(Current).Color;
            FMixer.SetFXTrackName(T, FMixer.Track(T).Name);
        }
    UpdateAll();
}

void TFXForm::SoloMenuClick(int32_t WithSources) { FMixer.SetFXTrackSolo(-1, -1, WithSources != 0); }

// Comparing with 0 keeps the index at 0 or 1, so no tag value can reach past the two templates.
void TFXForm::EditAudioMenuClick(int32_t Tag) { FLinks.OpenAudioEditor(CurrentFXTrack(), AudioEditorTemplates[Tag != 0]); }

void TFXForm::LinkParamsMenuClick()
{
    // Order matters to whoever reads the list: the volumes of tracks 0 to LastInsertFXTrack come
    // first, then the pans of the same tracks.
    std::vector<int32_t> IDs;
    for (int32_t Item : {FXItemVol, FXItemPan})
        for (int32_t T = 0; T <= LastInsertFXTrack; ++T)
            IDs.push_back(FXEventID(T, 0, Item));
    FLinks.ShowRemoteControlForm(IDs);
}

void TFXForm::SaveMixStateMenuClick()
{
    TFXTrackStateFiles* Files = FLinks.MixStateFiles();
    if (!Files)
        return;
    // The track is fixed before the dialog or the drag starts, so the state saved belongs to the
    // track that was current when the command was given.
    const int32_t Track = CurrentFXTrack();
    // The same menu item serves a click and a drag; once dragged, it skips the file dialog.
    if (FEffectsMenu->HasDragged()) {
        DragMixStateOut(*Files, Track);
        return;
    }
    TFavSaveDialog Dialog(nullptr);
    Dialog.Filter = MixStateFilter;
    Dialog.FileName = Files->LastMixStateFileName;
    const bool Chosen = Dialog.Execute();
    // A cancelled dialog is passed on as an empty file name, so the call is made either way.
    Files->SaveMixStateMenuClick(Track, Chosen ? Dialog.FileName : std::u16string());
}

void TFXForm::DragMixStateOut(TFXTrackStateFiles& Files, int32_t Track)
{
    const std::u16string FileName = Files.MixStateDragFileName(FMixer.Hosting, Track);
    // The source lists the file's name before the file exists; OnDrop has to create it before the
    // target reads it. The handler refers to the local FileName and Source, which live until
    // ExecuteDrag has returned its result.
    TDropFileSource Source(nullptr);
    Source.Files = {FileName};
    // Written only when a target takes it; the program ships no folder for dragged states.
    Source.OnDrop = [&Files, Track, &FileName](TObject&, dragdrop::TDragType, bool& Continue) {
        // The folder is made first, from the part before the last slash, and a failure there skips
        // the save. A save result other than 0 also sets Continue to false.
        Continue = ForceDirs(FileName.substr(0, FileName.rfind(u'/'))) && Files.SaveFXTrackState(Track, FileName) == 0;
    };
    FMixer.Hosting.Posts.ShowHintMsg(u"Dragging " + ExtractFileName(FileName));
    // Any result but a cancel may have written a new file, so the browser is read again.
    if (FEffectsMenu->ExecuteDrag(Source) != dragdrop::drCancel)
        Files.Links.RereadBrowser();
}

void TFXForm::OpenMixStateMenuClick()
{
    TFXTrackStateFiles* Files = FLinks.MixStateFiles();
    if (!Files)
        return;
    TFavOpenDialog Dialog(nullptr);
    Dialog.Filter = MixStateFilter;
    Dialog.FilterIndex = 1;
    Dialog.FileName = Files->LastMixStateFileName;
    const bool Chosen = Dialog.Execute();
    // The track is read after the dialog has closed, unlike in SaveMixStateMenuClick. As there,
    // cancelling passes an empty name.
    Files->OpenMixStateMenuClick(CurrentFXTrack(), Chosen ? Dialog.FileName : std::u16string());
}
