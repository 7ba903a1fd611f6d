// The program: loads the engine library from its own folder and runs it standalone on this
// thread; the exit code is the engine's result, or the one it left once started.
#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/app/BrivoIntf.h"
#include "host/WindowSystem.h"

namespace {

// A standalone host hears nothing back but the exit code the engine leaves for it.
class TProgramHost final : public TEngineHostRecord {
public:
    void HostNotify(int32_t ID, int32_t, int32_t Value) override
    {
        if (ID == HostNotifyExitCode)
            ExitCode = Value;
    }
    void HostMIDIOut(int32_t, int32_t) override {}
    int32_t ExitCode = 0;
};

} // namespace

int main()
{
    // A close signal during the start waits until the main window can take it (the engine lets
    // it through then); blocked before any thread is made, as threads inherit the mask.
    sigset_t CloseSignals;
    sigemptyset(&CloseSignals);
    sigaddset(&CloseSignals, SIGINT);
    sigaddset(&CloseSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &CloseSignals, nullptr);
    if (!ChooseWindowSystem())
        return BrivoRefused;
    std::error_code E;
    const std::filesystem::path Folder = std::filesystem::read_symlink("/proc/self/exe", E).parent_path();
    const std::string Library = (Folder / "libVNEngine_x64.so").string();
    void* Engine = dlopen(Library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Engine) {
        std::fprintf(stderr, "velvona: %s\n", dlerror());
        return BrivoRefused;
    }
    auto Create = reinterpret_cast<TCreateBrivoInstance>(dlsym(Engine, "CreateBrivoInstance"));
    if (!Create) {
        std::fprintf(stderr, "velvona: %s has no CreateBrivoInstance\n", Library.c_str());
        return BrivoRefused;
    }
    TProgramHost Host;
    TBrivoComInstance* Instance = nullptr;
    const int32_t Result = Create(&Host, &Instance);
    if (Result == BrivoStarted && Instance)
        Instance->DestroyObject();
    // The window system's threads end now, while everything they reach at their end still
    // exists; left to the exit they would outlive the window table.
    EndWindowSystem();
    return Result == BrivoStarted ? Host.ExitCode : Result;
}
