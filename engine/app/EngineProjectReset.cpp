#include "engine/app/EngineProjectReset.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/ProjectState.h"
#include "engine/files/InfoForm.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"

void TEngineMainWindowLinks::ResetProject()
{
    TStateMainWindowLinks::ResetProject();
    E.Project().ResetProjectWorkTime();
    TMixResources& Mix = E.Mix();
    Mix.EnterMixLock();
    E.Mixer().ResetFXTracks();
    Mix.LeaveMixLock();
    CloseInfoForm();
    if (ResetWindows)
        ResetWindows();
}

void TEngineMainWindowLinks::ShowProjectInfo()
{
    if (ShowInfo)
        ShowInfo();
}
