#include "engine/app/EngineRenderLinks.h"

#include "engine/mixer/WAVRenderForm.h"

// A render started without the dialog (the host's, a test's) has no window to show.
void TEngineRenderLinks::ShowRenderRunning(bool Running)
{
    if (WAVRenderForm)
        WAVRenderForm->ShowRenderRunning(Running);
}

void TEngineRenderLinks::RestoreApplication()
{
    if (WAVRenderForm)
        WAVRenderForm->RestoreApplication();
}
