#pragma once
// The VST3 modules in use, one record per module file, shared by every plugin instance of that
// file: the first instance loads the module, the last one to let go unloads it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class IPluginFactory;
class IPluginFactory2;
class TVST3Plugin;

class TVST3InstanceInfo {
public:
    TVST3InstanceInfo() = default;
    // Releases the factories, then ends and unloads the module.
    ~TVST3InstanceInfo();
    TVST3InstanceInfo(const TVST3InstanceInfo&) = delete;
    TVST3InstanceInfo& operator=(const TVST3InstanceInfo&) = delete;

    int32_t RefCount = 0;
    void* DllHandle = nullptr;
    std::string Filename;
    TVST3Plugin* Plugin = nullptr; // removes the module hooks at the unload
    IPluginFactory* Factory = nullptr;
    IPluginFactory2* Factory2 = nullptr;
};

class TInstanceInfoList {
public:
    TInstanceInfoList() = default;
    ~TInstanceInfoList();
    TInstanceInfoList(const TInstanceInfoList&) = delete;
    TInstanceInfoList& operator=(const TInstanceInfoList&) = delete;

    // File names compare without regard to case.
    TVST3InstanceInfo* Find(const std::string& PluginFilename) const;
    TVST3InstanceInfo& Add(std::unique_ptr<TVST3InstanceInfo> Info);
    // One user fewer; the last one frees the record.
    void RemoveInstance(const std::string& PluginFilename);
    int32_t Count() const { return int32_t(List.size()); }

private:
    std::map<std::string, std::unique_ptr<TVST3InstanceInfo>> List;
};

// The process's one list.
TInstanceInfoList& VST3InstanceList();
