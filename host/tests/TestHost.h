#pragma once
// A host of our own for the engine library: it loads the library with dlopen, starts the engine
// hosted in plugin mode, pumps the engine's windows from its idle time and pulls audio block by
// block into its own buffers from an audio thread of its own.
#include <dlfcn.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/BrivoIntf.h"

namespace testhost {

// Hosted, plugin mode, no splash, no start sound.
constexpr uint32_t PluginHostFlags = 0xF;

class TTestHost final : public TEngineHostRecord {
public:
    explicit TTestHost(const char* Library)
    {
        Flags = PluginHostFlags;
        HostName = "Test host";
        AudioDeviceName = "Test host";
        // Never closed: the engine's threads and exit handlers stay valid for the process's life.
        Handle = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
        if (!Handle) {
            Error = dlerror();
            return;
        }
        auto Create = reinterpret_cast<TCreateBrivoInstance>(dlsym(Handle, "CreateBrivoInstance"));
        if (!Create) {
            Error = "no CreateBrivoInstance";
            return;
        }
        Result = Create(this, &Instance);
    }
    ~TTestHost()
    {
        if (Instance)
            Instance->DestroyObject();
    }
    TTestHost(const TTestHost&) = delete;
    TTestHost& operator=(const TTestHost&) = delete;

    void HostNotify(int32_t ID, int32_t, int32_t Value) override { Notifications.push_back({ID, Value}); }
    void HostMIDIOut(int32_t, int32_t) override {}

    // The host's idle turns on this thread, the one that loaded the library.
    void Pump(int32_t Turns = 3)
    {
        for (int32_t I = 0; I < Turns; ++I)
            Instance->Idle();
    }
    // Call runs on a thread of the host's own, as its audio or timer thread would.
    static void OnHostThread(const std::function<void()>& Call) { std::thread(Call).join(); }

    void* Handle = nullptr;
    std::string Error;
    int32_t Result = -1;
    TBrivoComInstance* Instance = nullptr;
    std::vector<std::pair<int32_t, int32_t>> Notifications;
};

} // namespace testhost
