// The engine library's one export.
#include <type_traits>

#include "engine/app/EngineStart.h"
#include "engine/app/MixerWindowForm.h"
#include "engine/app/SetupSwitches.h"
#include "engine/mainwindow/MainForm.h"

extern "C" __attribute__((visibility("default"))) int32_t CreateBrivoInstance(TEngineHostRecord* Host,
                                                                             TBrivoComInstance** Instance)
{
    InstallMainWindow();
    InstallMixerWindow();
    InstallSetupSwitches();
    return StartBrivoInstance(Host, Instance);
}

// The host's declaration of the entry matches this one.
static_assert(std::is_same_v<decltype(&CreateBrivoInstance), TCreateBrivoInstance>);
