#include "engine/app/MixerWindowForm.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/EngineTrackLinks.h"
#include "engine/app/MainForms.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Forms.h"

#include <memory>

namespace {

// The window with what it needs of the program, leaving the track table's hooks as it goes.
class TProgramFXForm : public TFXForm {
public:
    TProgramFXForm(TComponent* Owner, TEngineObjects& E, std::unique_ptr<TFXTrackStateFiles> Files)
        : TFXForm(Owner, E.Mixer(), *Files, WindowLinks), FE(E), FFiles(std::move(Files))
    {
        FE.TrackLinks().Window = this;
    }
    ~TProgramFXForm() override { FE.TrackLinks().Window = nullptr; }

private:
    TEngineObjects& FE;
    std::unique_ptr<TFXTrackStateFiles> FFiles;
    // The main window's backup and mixer displays are not built yet.
    static inline TFXFormLinks WindowLinks;
};

TFXTrackStateLinks StateLinks;

TWinControl* WorkPanelOfMainForm()
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    if (!Main)
        return nullptr;
    if (auto* Panel = dynamic_cast<TWinControl*>(Main->FindComponent(u"WorkPanel")))
        return Panel;
    return Main;
}

} // namespace

void InstallMixerWindow()
{
    SetAppFormMaker(TAppForm::FX, [](TComponent* Owner) -> TCustomForm* {
        auto* Form = new TProgramFXForm(Owner, *EngineObjects,
                                        std::make_unique<TFXTrackStateFiles>(EngineObjects->Model(), StateLinks));
        if (TWinControl* Parent = WorkPanelOfMainForm())
            Form->SetParent(Parent);
        return Form;
    });
}
