#pragma once
// What the import of a mobile-edition song asks of the parts built later: the main window's
// transport, new-project command, hint bar, tempo and metronome controls and refreshes; the
// settings window's PPQ list; the editors; and the engine's mixer-track state files. The
// defaults suit a headless engine: the new project is the template read into the model.
#include <cstdint>
#include <string>
#include <vector>

class TDSPPlugin;
struct TStateModel;

inline constexpr int32_t NewProjectCancelled = 2;

class TMobileImportLinks {
public:
    virtual ~TMobileImportLinks() = default;

    virtual void StopPlayback() {}
    // The project becomes the template; NewProjectCancelled when the user kept the old one.
    virtual int32_t NewProject(const std::u16string& TemplateFileName, TStateModel& Model);
    virtual void ShowHint(const std::u16string& /*Text*/) {}
    // The main window's tempo control (thousandths of a BPM) and metronome button.
    virtual void SetTempoControl(int32_t /*Value*/) {}
    virtual void SetMetronomeButton(bool /*Down*/) {}
    // The settings window's PPQ list and the entry chosen.
    virtual std::vector<std::u16string> PPQChoices();
    virtual void SelectPPQChoice(int32_t /*Index*/) {}
    // The editor's step after playlist edits.
    virtual void AfterEdition() {}
    // The window part of the refresh after the import; the mixer lock is already left.
    virtual void RefreshProjectWindows() {}
    virtual void ClearProjectChanged() {}

    // Mixer-track state files and the plugins they put into slots.
    virtual int32_t LoadFXTrackState(TStateModel& Model, int32_t Track, const std::u16string& FileName);
    // The plugin of the track's highest occupied slot, or nullptr.
    virtual TDSPPlugin* LastSlotPlugin(TStateModel& Model, int32_t Track);
};
