/*
 * Declares calls that leave the pattern and playlist code, with one implementation that performs
 * none of them. That implementation appends a line of text to Calls for most requests, in order of
 * arrival and with the numeric arguments after the name, while dialog requests go to Dialogs. Its
 * user sets the answer fields and NotesLock first, runs the code that makes the calls, then reads
 * the lists. Plain queries such as IsUpdateSuspended and GetPatSel are answered without leaving a
 * line.
 */
#pragma once
// What patterns, playlist tracks and the naming prompts call of parts built elsewhere: the mix
// routine and its voices, the main window, the browser, the piano roll, playlist and event
// editor, and the name dialogs. Those parts install their own; the recording default notes what
// was asked and answers from its fields.
#include <cstdint>
#include <string>
#include <vector>

#include "Units/base/AllTools_Text.h"
#include "engine/channels/PLTracks.h"
#include "platform/win/PICriticalSection.h"

class TCtrlRecChannel;
class TNoteRecChannel;
struct TTimeMarkerChan;

// PLClipColor and PLClipName are inherited through TPLClipLook, so the object given to the pattern
// code also answers how a clip looks.
class TPatternLinks : public TPLClipLook {
public:
    // Mix routine and voices. The first is called under the notes lock; either channel may be
    // nullptr. The second under the mixer lock: voices that end later no longer count down.
    virtual void RemovePlayingChannels(TCtrlRecChannel* Ctrl, TNoteRecChannel* Notes) = 0;
    virtual void ForgetVoiceSourcePatterns() = 0;

    // Main window.
    virtual bool IsUpdateSuspended() = 0; // while a project loads or the rack is rebuilt
    virtual void SeekAllEventChannels(int32_t Time) = 0;
    virtual void SelectPattern(int32_t PatNum) = 0; // with the pattern selector's change handler
    virtual void FocusChannelRackWhenVisible() = 0;
    virtual void RefreshPatternSelector() = 0;
    virtual void ReapplyStepsShown() = 0;
    virtual void SetProjectModified() = 0; // a deferred refresh of kind 7 on the first change
    virtual void UpdateProjectWorkTime() = 0;
    virtual void NotifyColorChanged(int32_t Kind) = 0; // 1: a pattern
    virtual void ClearSongPosMarker() = 0;
    virtual void RefreshProjectBrowserPattern(int32_t PatNum) = 0;

    // Editors.
    virtual void UpdateEditorCaption() = 0;
    virtual void InvalidateEditorPanels() = 0;
    // ClearPlaylist calls this and the next one after the playlist is emptied and the notes lock
    // released.
    virtual void RecalcEditorNoteLists() = 0;
    virtual void ClearEditorSelection() = 0;
    virtual void HideGoalTimeArrow() = 0;
    virtual void InvalidatePatInstances(int32_t PatNum, int32_t Kind) = 0;
    virtual void EditorLengthChanged() = 0;
    virtual void CheckEditorTimeMarkers(const TTimeMarkerChan& Markers) = 0; // editors showing them
    // Both arguments are output only: the recorder overwrites them without reading what they held.
    virtual void GetPatSel(int32_t& First, int32_t& Last) = 0;
    virtual void SetPianoRollOpenPos(int32_t Time) = 0; // -1: none
    virtual void OpenEventEditor(int32_t EventID) = 0;
    virtual void SelectTimeInAllEditors(int32_t From, int32_t To) = 0;
    virtual void DeselAllEditors() = 0;
    // Meant to be called with the notes lock held; the recorder counts the calls that come without
    // it.
    virtual int32_t GetPLClipLength(const TPLEvent& Clip) = 0;
    virtual int32_t GetSnapTicks(int32_t GridStep) = 0; // the playlist's snap setting
    virtual void SetPLTrackNameAndColor(int32_t Track, const std::u16string& Name, int32_t Color) = 0;

    // Name dialogs; true when accepted.
    virtual bool EditNameColor(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name,
                               int32_t& Color, const std::u16string& PresetsFile) = 0;
    // Name, Color and Icon are input and output at once. The recorder leaves all three as they
    // came in when the dialog is refused.
    virtual bool EditNameColorIcon(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name,
                                   int32_t& Color, int32_t& Icon, int32_t TextHeight, int32_t Options,
                                   const std::u16string& PresetsFile) = 0;
};

// Nothing here resets itself: the lists grow with each call, so whoever uses one recorder for a
// second run clears them in between.
class TRecordingPatternLinks : public TPatternLinks {
public:
    void RemovePlayingChannels(TCtrlRecChannel* Ctrl, TNoteRecChannel* Notes) override
    {
        // The words depend on the arguments: both channels given and the lock held make
        // "RemovePlayingChannels ctrl notes locked", while two null channels without the lock
        // leave the bare name. The lock is tested at the moment of the call, for the calling
        // thread only.
        Calls.push_back(std::string("RemovePlayingChannels") + (Ctrl ? " ctrl" : "") + (Notes ? " notes" : "") +
                        (NotesLock && NotesLock->IsHeldByCurrentThread() ? " locked" : ""));
    }
    void ForgetVoiceSourcePatterns() override { Calls.push_back("ForgetVoiceSourcePatterns"); }
    bool IsUpdateSuspended() override { return UpdateSuspended; }
    void SeekAllEventChannels(int32_t Time) override { Calls.push_back("SeekAllEventChannels " + std::to_string(Time)); }
    void SelectPattern(int32_t PatNum) override { Calls.push_back("SelectPattern " + std::to_string(PatNum)); }
    void FocusChannelRackWhenVisible() override { Calls.push_back("FocusChannelRackWhenVisible"); }
    void RefreshPatternSelector() override { Calls.push_back("RefreshPatternSelector"); }
    void ReapplyStepsShown() override { Calls.push_back("ReapplyStepsShown"); }
    void SetProjectModified() override { Calls.push_back("SetProjectModified"); }
    void UpdateProjectWorkTime() override { Calls.push_back("UpdateProjectWorkTime"); }
    void NotifyColorChanged(int32_t Kind) override { Calls.push_back("NotifyColorChanged " + std::to_string(Kind)); }
    void ClearSongPosMarker() override { Calls.push_back("ClearSongPosMarker"); }
    void RefreshProjectBrowserPattern(int32_t PatNum) override
    {
        Calls.push_back("RefreshProjectBrowserPattern " + std::to_string(PatNum));
    }
    void UpdateEditorCaption() override { Calls.push_back("UpdateEditorCaption"); }
    void InvalidateEditorPanels() override { Calls.push_back("InvalidateEditorPanels"); }
    void RecalcEditorNoteLists() override { Calls.push_back("RecalcEditorNoteLists"); }
    void ClearEditorSelection() override { Calls.push_back("ClearEditorSelection"); }
    void HideGoalTimeArrow() override { Calls.push_back("HideGoalTimeArrow"); }
    void InvalidatePatInstances(int32_t PatNum, int32_t Kind) override
    {
        Calls.push_back("InvalidatePatInstances " + std::to_string(PatNum) + " " + std::to_string(Kind));
    }
    void EditorLengthChanged() override { Calls.push_back("EditorLengthChanged"); }
    // The markers are not noted, only that the check was asked for.
    void CheckEditorTimeMarkers(const TTimeMarkerChan&) override { Calls.push_back("CheckEditorTimeMarkers"); }
    void GetPatSel(int32_t& First, int32_t& Last) override
    {
        First = PatSelFirst;
        Last = PatSelLast;
    }
    void SetPianoRollOpenPos(int32_t Time) override { Calls.push_back("SetPianoRollOpenPos " + std::to_string(Time)); }
    void OpenEventEditor(int32_t EventID) override { Calls.push_back("OpenEventEditor " + std::to_string(EventID)); }
    void SelectTimeInAllEditors(int32_t From, int32_t To) override
    {
        Calls.push_back("SelectTimeInAllEditors " + std::to_string(From) + " " + std::to_string(To));
    }
    void DeselAllEditors() override { Calls.push_back("DeselAllEditors"); }
    int32_t GetPLClipLength(const TPLEvent& Clip) override
    {
        // Counted instead of refused, so the caller still gets a length and the run goes on.
        // Without a NotesLock nothing is counted.
        if (NotesLock && !NotesLock->IsHeldByCurrentThread())
            ++UnlockedClipLengths;
        // Adding the note number makes the length depend on the clip: with ClipLength 100, a clip
        // with note number 5 gives 105 and one with 7 gives 107.
        return ClipLength + Clip.NoteNum;
    }
    int32_t GetSnapTicks(int32_t GridStep) override
    {
        Calls.push_back("GetSnapTicks " + std::to_string(GridStep));
        // The same answer for any GridStep; the step asked for is found only in Calls.
        return SnapTicks;
    }
    void SetPLTrackNameAndColor(int32_t Track, const std::u16string& Name, int32_t Color) override
    {
        // Each UTF-16 unit is narrowed to one char here, so only ASCII names stay readable in this
        // line.
        Calls.push_back("SetPLTrackNameAndColor " + std::to_string(Track) + " " + std::string(Name.begin(), Name.end()) +
                        " " + std::to_string(Color));
        // The name in full, for comparing names the narrowed line can't hold.
        TrackNames.push_back(Name);
    }
    // Built like the length: 0x100 and note number 5 give 0x105.
    int32_t PLClipColor(const TPLEvent& Clip) override { return ClipColorBase + Clip.NoteNum; }
    std::u16string PLClipName(const TPLEvent& Clip) override { return u"clip " + IntToStrPadded(Clip.NoteNum, 0, u' '); }

    // One record serves both dialogs. It is filled by position from a braced list, so a change in
    // the order of the members has to be made in both push_back calls as well.
    struct TDialog {
        int32_t X, Y;
        std::u16string Title, Name, PresetsFile;
        int32_t Color, Icon, TextHeight, Options;
    };
    bool EditNameColor(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name, int32_t& Color,
                       const std::u16string& PresetsFile) override
    {
        // Stored before Answer runs, so the record keeps the name and color the caller offered,
        // not the ones entered. The three zeros stand for the icon, text height and options this
        // dialog doesn't have.
        Dialogs.push_back({X, Y, Title, Name, PresetsFile, Color, 0, 0, 0});
        return Answer(Name, Color);
    }
    bool EditNameColorIcon(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name, int32_t& Color,
                           int32_t& Icon, int32_t TextHeight, int32_t Options, const std::u16string& PresetsFile) override
    {
        Dialogs.push_back({X, Y, Title, Name, PresetsFile, Color, Icon, TextHeight, Options});
        // Done here because Answer handles only the name and color. The record above already holds
        // the icon that was passed in.
        if (Accept)
            Icon = EnteredIcon;
        return Answer(Name, Color);
    }

    bool UpdateSuspended = false;
    int32_t PatSelFirst = 1, PatSelLast = 1;
    int32_t ClipLength = 100;   // plus the clip's note number
    int32_t UnlockedClipLengths = 0; // asked for without the notes lock
    int32_t SnapTicks = 0;
    int32_t ClipColorBase = 0x100; // plus the clip's note number
    // The dialogs' answer.
    bool Accept = false;
    std::u16string EnteredName;
    int32_t EnteredColor = 0, EnteredIcon = 0;
    // Not owned: the lock has to outlive the calls made here. With nullptr no line ends in
    // "locked" and UnlockedClipLengths stays as it is.
    const TPICriticalSection* NotesLock = nullptr; // reported as held or not

    std::vector<std::string> Calls;
    // Kept apart from Calls, so the order between a dialog and the other calls can't be told from
    // the lists.
    std::vector<TDialog> Dialogs;
    std::vector<std::u16string> TrackNames;

private:
    // Writes both values or neither, and returns Accept as the dialog's result.
    bool Answer(std::u16string& Name, int32_t& Color)
    {
        if (Accept) {
            Name = EnteredName;
            Color = EnteredColor;
        }
        return Accept;
    }
};
