#pragma once
// The program's side of the global commands: the song position and markers through the
// position commands, undo through the project's history, the mixer's current track and its
// effects, the rack's channel selection, new projects and saving. What belongs to windows the
// program does not have yet (editors, playlist, browser, pickers) keeps the do-nothing answers.
// Installed while the main window lives. GUI thread.
#include "engine/mainwindow/GlobalCommandLinks.h"

class TEngineObjects;
class TTamborelMainForm;

class TMainGlobalCommandLinks final : public TGlobalCommandLinks {
public:
    TMainGlobalCommandLinks(TTamborelMainForm& Form, TEngineObjects& Engine);
    ~TMainGlobalCommandLinks() override;
    TMainGlobalCommandLinks(const TMainGlobalCommandLinks&) = delete;
    TMainGlobalCommandLinks& operator=(const TMainGlobalCommandLinks&) = delete;

    void MoveSongPosByBars(int32_t Bars) override;
    int32_t JumpToMarker(int32_t N, bool Select) override;
    int32_t MoveStepEditPos(int32_t Direction, int32_t Metronome) override;
    void UndoToggle() override;
    void GoToUndoPosBy(int32_t Steps) override;
    bool IsPluginWindow(const TCustomForm& Form) override;
    void IncCurrentFXTrack(int32_t Steps) override;
    void SelectNextChan(int32_t Steps) override;
    void FocusNextEffect(int32_t Steps) override;
    void NewProjectMenuClick() override;
    void UndoMenuClick() override;
    std::u16string SaveProjectCommand(bool NewVersion) override;

private:
    TTamborelMainForm& Form;
    TEngineObjects& Engine;
};
