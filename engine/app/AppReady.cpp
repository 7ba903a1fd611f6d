/*
 * Answers outside requests from the engine's flags; the ready test starts with the busy test, then
 * looks at the windows.
 */
#include "engine/app/AppReady.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineShutdown.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/ProjectState.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"

bool IsAppNotBusy()
{
    // Read once, so that the null test and the uses below see the same pointer.
    TEngineObjects* E = EngineObjects;
    if (!E || ShuttingDown.load())
        return false;
    const TProjectState& Project = E->Project();
    return !E->Rendering() && !Project.OpeningProject.load() && !Project.ClosingDown.load();
}

bool IsAppReady()
{
    if (!IsAppNotBusy() || !Application || Application->ModalLevel() > 0)
        return false;
    const TCustomForm* Main = AppForm(TAppForm::MainForm);
    return Main && Main->Enabled();
}
