#pragma once
// The program's half of a project reset, run by the state reader before every project load
// once its model is empty: the mixer's 105 tracks back to their defaults, their plugins
// closed and each routed to the master; the undo history, the recorded takes and the play
// position emptied; then what the windows keep of the old project.
#include <atomic>
#include <functional>

#include "engine/files/StateMainWindowLinks.h"

class TEngineObjects;
class TMenuItem;

class TEngineMainWindowLinks final : public TStateMainWindowLinks {
public:
    explicit TEngineMainWindowLinks(TEngineObjects& E) : E(E) {}
    void ResetProject() override;
    void ShowProjectInfo() override;
    double Now() override { return Clock ? Clock() : TStateMainWindowLinks::Now(); }
    bool TempoFollowsHost() override { return SlaveTempo.load(); }
    void ShowMainTempo(int32_t Tempo) override
    {
        if (ShowTempo)
            ShowTempo(Tempo);
    }

    // The settings window's slave-tempo option, on from the start in plugin mode; a host's
    // threads read it.
    std::atomic<bool> SlaveTempo{false};

    // The days clock of the project's times; none: the system's.
    std::function<double()> Clock;

    // The main window's part, around the reset (its refresh detached, then the record button,
    // main sliders and refresh back); it installs them.
    std::function<void()> DetachWindows, ResetWindows;
    std::function<void()> ShowInfo;
    std::function<void(int32_t Tempo)> ShowTempo;
    // Autosave before a risky operation (trigger 1) or when due (0).
    std::function<void(int32_t)> AutoSaveProject;
    // A highlighted item of another window's menu, for the main window's hint and displays.
    std::function<void(TMenuItem*)> MenuSelectItem;
    // The undo button blinks after an undo or redo.
    std::function<void()> FlashUndoButton;

private:
    void ResetSongState();
    static void ShowSettingsProjectInfo();

    TEngineObjects& E;
};
