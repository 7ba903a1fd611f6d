#include "engine/mixer/PluginStatePresetLinks.h"

#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"

int32_t TStatePresetLinks::LoadPluginState(TExPlugin& Plugin, const std::u16string& FileName)
{
    TStateTarget Target;
    Target.Plugin = &Plugin;
    return LoadStateFile(FileName, sfPlugin, Target, Model);
}

int32_t TStatePresetLinks::SavePluginState(TExPlugin& Plugin, const std::u16string& FileName)
{
    TStateTarget Target;
    Target.Plugin = &Plugin;
    return SaveStateFile(FileName, sfPlugin, Target, false, Model);
}
