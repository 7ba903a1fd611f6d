/*
 * Decides whether outside requests may act, from the engine's state flags, the modal level and the
 * main form.
 */
#include "engine/app/AppReadiness.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineShutdown.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/files/StateReader.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"

// Missing engine objects count as not rendering, so they alone do not make the program busy.
bool IsAppNotBusy() { return !ShuttingDown && !StateLoading && !(EngineObjects && EngineObjects->Rendering()); }

bool IsAppReady()
{
    if (!IsAppNotBusy() || (Application && Application->ModalLevel() >= 1))
        return false;
    const TCustomForm* Main = AppForm(TAppForm::MainForm);
    return Main && Main->Enabled();
}
