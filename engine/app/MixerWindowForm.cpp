#include "engine/app/MixerWindowForm.h"

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/EngineRenderDialogLinks.h"
#include "engine/app/EngineStart.h"
#include "engine/app/EngineTrackLinks.h"
#include "engine/app/MainForms.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/channels/SetEventValue.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/WAVRenderForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace {

constexpr int32_t FrontControlChangeFlags = 989;

// Dropped state files open through the engine's state model, after the main window's backup;
// the main window's mixer displays and the effect slots' moves are not built yet.
class TProgramFXFormLinks : public TFXFormLinks {
public:
    explicit TProgramFXFormLinks(TEngineObjects& E) : E(E), FFiles(E.Model(), FStateLinks) {}
    void AutoSaveProject(int32_t Trigger) override
    {
        if (E.MainWindowLinks().AutoSaveProject)
            E.MainWindowLinks().AutoSaveProject(Trigger);
    }
    void LoadFXTrackState(int32_t Track, const std::u16string& FileName) override { FFiles.LoadFXTrackState(Track, FileName); }
    const TAudioOutput* AudioOutput() override { return &E.Output(); }
    void CurrentFXTrackChanged() override { E.MIDIDevices().Controllers().NotifyControllersFXTrackChanged(); }
    void MenuSelectItem(TMenuItem* Item) override
    {
        if (E.MainWindowLinks().MenuSelectItem)
            E.MainWindowLinks().MenuSelectItem(Item);
    }
    TFXTrackStateFiles* MixStateFiles() override { return &FFiles; }
    // The user's change of a value control, as the main window passes it on.
    void FrontVolWheelChange(int32_t ID, int32_t Value) override { SetEventValue(ID, Value, FrontControlChangeFlags); }
    void ShowHelpContext(int32_t Context) override { MainWindowLinks().Settings->ShowHelpContext(Context); }
    TWinControl* WorkArea() override { return MainWorkPanel(); }
    void ShowRemoteControlForm(const std::vector<int32_t>& EventIDs) override
    {
        MainWindowLinks().ControllerLinks->ShowRemoteControlForm(EventIDs);
    }
    // The editor plugin opens in the track's first free slot; its channel templates come with
    // the plugin pack, which this build lacks, so the slot's open reports the plugin missing.
    void OpenAudioEditor(int32_t Track, const std::u16string& /*TemplateName*/) override
    {
        const int32_t Free = E.Mixer().FindFreeFXSlot(Track);
        if (Free < 0)
            return;
        TPluginRack& Slot = *E.Mixer().Track(Track).PluginsT[Free];
        TPluginID ID;
        ID.Name = "Soreth";
        ID.PlugClass = PlugClass_NativeEffect;
        if (Slot.OpenPlugin(ID) == 0)
            Slot.FocusEditor();
    }

    void AutoSetupPDC(bool Interactive, bool Force) override { E.Delays().AutoSetupPDC(Interactive, Force); }
    int32_t CountArmedFXTracks() override { return E.Recording().CountArmedFXTracks(); }
    // The dialog hides what does not apply to track files and clears the file name itself.
    void ShowMixerRenderDialog() override
    {
        TWAVRenderForm* Dialog = NewWAVRenderForm(Application, E);
        Dialog->MixerRendering = true;
        Dialog->ShowModal();
    }

private:
    TEngineObjects& E;
    TFXTrackStateLinks FStateLinks;
    TFXTrackStateFiles FFiles;
};

// The window with its links, leaving the track table's hooks as it goes.
class TProgramFXForm : public TFXForm {
public:
    TProgramFXForm(TComponent* Owner, TEngineObjects& E, std::unique_ptr<TProgramFXFormLinks> Links)
        : TFXForm(Owner, E.Mixer(), *Links), FE(E), FLinks(std::move(Links))
    {
        FE.TrackLinks().Window = this;
    }
    ~TProgramFXForm() override { FE.TrackLinks().Window = nullptr; }

private:
    TEngineObjects& FE;
    std::unique_ptr<TProgramFXFormLinks> FLinks;
};

} // namespace

void InstallMixerWindow()
{
    SetAppFormMaker(TAppForm::FX, [](TComponent* Owner) -> TCustomForm* {
        auto* Form = new TProgramFXForm(Owner, *EngineObjects, std::make_unique<TProgramFXFormLinks>(*EngineObjects));
        if (TWinControl* Parent = MainWorkPanel())
            Form->SetParent(Parent);
        return Form;
    });
}

TFXForm* MixerWindow(TEngineObjects& E) { return dynamic_cast<TFXForm*>(E.TrackLinks().Window); }

void MakeMixerTrackCurrent(TEngineObjects& E, int32_t Track)
{
    if (TFXForm* Mixer = MixerWindow(E))
        Mixer->SetCurrentFXTrack(Track, 1);
    else
        E.Mixer().CurrentFXTrack = Track;
}

void ShowMixerAtTrack(TEngineObjects& E, int32_t Track)
{
    if (TFXForm* Mixer = MixerWindow(E)) {
        Mixer->Show();
        Mixer->SetCurrentFXTrack(Track, 1);
    }
}
