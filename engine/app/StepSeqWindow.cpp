/*
 * Connects the channel rack window to the form factory and to the main window.
 * InstallStepSeqWindow registers a maker that builds the form from the engine's objects and the
 * links installed at that moment, so links have to be installed before the rack is made.
 */
#include "engine/app/StepSeqWindow.h"

#include "Units/gui/ProceduralSkinImages.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "platform/vcl/Forms.h"

namespace {

TStepSeqMainLinks IdleMainLinks;
// Never null, so StepSeqMainLinks can dereference it unchecked.
TStepSeqMainLinks* InstalledMainLinks = &IdleMainLinks;

// Null when there is no main form, or when "WorkPanel" is not found or is no TWinControl.
TWinControl* WorkArea()
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    return Main ? dynamic_cast<TWinControl*>(Main->FindComponent(u"WorkPanel")) : nullptr;
}

TCustomForm* MakeStepSeqForm(TComponent* Owner)
{
    // The maker has already checked EngineObjects, and gives no form without it.
    TEngineObjects& E = *EngineObjects;
    auto* Form = new TStepSeqForm(Owner, WorkArea(), {E.Rack(), E.Patterns(), E.Steps(), E.StepLinks(), StepSeqMainLinks()});
    // The step images are drawn at the rack's cell size, which it only knows now.
    if (SkinImageWindows)
        BuildStepButtonImages();
    Form->AdjustControlPositions();
    Form->SetnStepsShown(E.Rack().StepView.nStepsShown);
    Form->RearrangeChannels(false);
    Form->Show();
    return Form;
}

} // namespace

TStepSeqMainLinks& StepSeqMainLinks() { return *InstalledMainLinks; }

void InstallStepSeqMainLinks(TStepSeqMainLinks* Links) { InstalledMainLinks = Links ? Links : &IdleMainLinks; }

void InstallStepSeqWindow()
{
    SetAppFormMaker(TAppForm::StepSeq, [](TComponent* Owner) -> TCustomForm* {
        return EngineObjects ? MakeStepSeqForm(Owner) : nullptr;
    });
}
