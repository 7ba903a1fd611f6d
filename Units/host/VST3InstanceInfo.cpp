/*
 * Keeps a counted record per module under its upper-cased file name, and unloads the module when
 * the record is destroyed. Find and Add leave RefCount as it is; RemoveInstance lowers it.
 */
#include "Units/host/VST3InstanceInfo.h"

#include <dlfcn.h>

#include "Units/host/VST3Plugin.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vst/VST3Intf.h"
#include "platform/win/FloatState.h"

TVST3InstanceInfo::~TVST3InstanceInfo()
{
    TKeepFloatState KeepFloat;
    // The factories' code lies in the module, so they are released before ModuleExit and dlclose.
    if (Factory2)
        Factory2->release();
    if (Factory)
        Factory->release();
    if (!DllHandle)
        return;
    if (auto Exit = reinterpret_cast<ModuleExitProc>(dlsym(DllHandle, kModuleExitName)))
        Exit();
    if (Plugin)
        Plugin->RemoveModuleHooks();
    dlclose(DllHandle);
}

TInstanceInfoList::~TInstanceInfoList()
{
    // A record with a RefCount of 3 takes three passes. The first entry is looked up anew each
    // time, as a removal may change the list.
    while (!List.empty())
        RemoveInstance(List.begin()->first);
}

TVST3InstanceInfo* TInstanceInfoList::Find(const std::string& PluginFilename) const
{
    const auto It = List.find(UpperCase(PluginFilename));
    return It == List.end() ? nullptr : It->second.get();
}

TVST3InstanceInfo& TInstanceInfoList::Add(std::unique_ptr<TVST3InstanceInfo> Info)
{
    auto& Slot = List[UpperCase(Info->Filename)];
    Slot = std::move(Info);
    return *Slot;
}

void TInstanceInfoList::RemoveInstance(const std::string& PluginFilename)
{
    const auto It = List.find(UpperCase(PluginFilename));
    if (It == List.end() || --It->second->RefCount > 0)
        return;
    // Out of the list first: unloading the module may create or free other plugins.
    std::unique_ptr<TVST3InstanceInfo> Info = std::move(It->second);
    List.erase(It);
}

TInstanceInfoList& VST3InstanceList()
{
    static TInstanceInfoList List;
    return List;
}
