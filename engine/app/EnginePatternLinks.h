#pragma once
// The patterns' links: a pattern's channels that go stop playing, the voices forget the
// patterns whose activity was reset, a new step length reaches the channel rack and an edit
// marks the project changed; the rest of the main window and the editors are not built here,
// so their calls do nothing and a load is never held back.
#include "engine/channels/PatternLinks.h"

class TEngineObjects;

class TEnginePatternLinks : public TPatternLinks {
public:
    explicit TEnginePatternLinks(TEngineObjects& E) : E(E) {}
    void RemovePlayingChannels(TCtrlRecChannel* Ctrl, TNoteRecChannel* Notes) override;
    void ForgetVoiceSourcePatterns() override;
    // Main window.
    bool IsUpdateSuspended() override { return false; }
    void SeekAllEventChannels(int32_t Time) override;
    void SelectPattern(int32_t) override {}
    void FocusChannelRackWhenVisible() override {}
    void RefreshPatternSelector() override {}
    void ReapplyStepsShown() override;
    void SetProjectModified() override;
    void UpdateProjectWorkTime() override {}
    // A channel's, pattern's or playlist track's colour: the controllers' pattern list.
    void NotifyColorChanged(int32_t Kind) override;
    void ClearSongPosMarker() override {}
    void RefreshProjectBrowserPattern(int32_t) override {}
    // Editors and the playlist.
    void UpdateEditorCaption() override {}
    void InvalidateEditorPanels() override {}
    void RecalcEditorNoteLists() override {}
    void ClearEditorSelection() override {}
    void HideGoalTimeArrow() override {}
    void InvalidatePatInstances(int32_t, int32_t) override {}
    void EditorLengthChanged() override {}
    void CheckEditorTimeMarkers(const TTimeMarkerChan&) override {}
    // Without an editor the current pattern is the range.
    void GetPatSel(int32_t& First, int32_t& Last) override;
    void SetPianoRollOpenPos(int32_t) override {}
    void OpenEventEditor(int32_t) override {}
    void SelectTimeInAllEditors(int32_t, int32_t) override {}
    void DeselAllEditors() override {}
    int32_t GetPLClipLength(const TPLEvent& Clip) override { return Clip.Length; }
    int32_t GetSnapTicks(int32_t) override { return 0; }
    void SetPLTrackNameAndColor(int32_t, const std::u16string&, int32_t) override {}
    int32_t PLClipColor(const TPLEvent&) override { return DefaultClipColor; }
    std::u16string PLClipName(const TPLEvent&) override { return {}; }
    bool EditNameColor(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name, int32_t& Color,
                       const std::u16string& PresetsFile) override;
    bool EditNameColorIcon(int32_t X, int32_t Y, const std::u16string& Title, std::u16string& Name, int32_t& Color,
                           int32_t& Icon, int32_t TextHeight, int32_t Options, const std::u16string& PresetsFile) override;

private:
    TEngineObjects& E;
};
