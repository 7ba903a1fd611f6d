// A VST3 module (bundle) whose factory lists test classes: an effect, an effect that is also an
// instrument and a controller; with PLUG_CONTROLLER_ONLY the controller alone; these create no
// instances. With PLUG_SIDES it lists and creates the fake's component, controller and
// single-component classes, recording their calls to the recorder a test sets.
// ModuleEntry and ModuleExit are counted. With PLUG_VIEW_DRAWS the controller's view draws
// on the desktop.
#include <atomic>
#include <cstring>
#include <iterator>

#include "VST3Fake.h"
#include "VST3Module.h"

namespace {

#if defined(PLUG_CONTROLLER_ONLY)
constexpr TTestClass Classes[] = {ControllerClass};
#elif defined(PLUG_SIDES)
constexpr TTestClass Classes[] = {
    {FakeComponentClass, kVstAudioEffectClass, "Fake Effect", "Fx"},
    {FakeSingleClass, kVstAudioEffectClass, "Fake Single", "Instrument"},
    {FakeControllerClass, kVstComponentControllerClass, "Fake Controller", ""},
};
#else
constexpr TTestClass Classes[] = {FxClass, InstrumentClass, ControllerClass};
#endif
constexpr int32_t ClassCount = int32_t(std::size(Classes));

std::atomic<int32_t> Entries{0}, Exits{0};
int32_t* ExitCounter = nullptr;
#ifdef PLUG_VIEW_DRAWS
// Its controller has a view from the start: the bridge program cannot be configured.
TFakeConfig ViewerConfig()
{
    TFakeConfig Config;
    Config.View.Made = true;
    return Config;
}
TFakeConfig Config = ViewerConfig();
#else
TFakeConfig Config;
#endif
TFakeRecorder Recorder = nullptr;

template <size_t N>
void Put(char (&To)[N], const char* Text)
{
    std::strncpy(To, Text, N - 1);
    To[N - 1] = 0;
}

void PutID(char* To, const TGUID& ID)
{
    const TUIDValue U = GUIDToTUID(ID);
    std::memcpy(To, U.data(), U.size());
}

class TFactory final : public IPluginFactory2 {
public:
    tresult queryInterface(const TUID iid, void** obj) override
    {
        const TGUID Asked = TUIDToGUID(iid);
        if (Asked == IID_FUnknown || Asked == IID_IPluginFactory || Asked == IID_IPluginFactory2) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++References; }
    uint32_t release() override { return --References; }

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        *info = {};
        Put(info->vendor, "Testbench");
        return kResultOk;
    }
    int32_t countClasses() override { return ClassCount; }
    tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        if (index < 0 || index >= ClassCount)
            return kInvalidArgument;
        *info = {};
        PutID(info->cid, Classes[index].ID);
        info->cardinality = kManyInstances;
        Put(info->category, Classes[index].Category);
        Put(info->name, Classes[index].Name);
        return kResultOk;
    }
    tresult getClassInfo2(int32_t index, PClassInfo2* info) override
    {
        if (index < 0 || index >= ClassCount)
            return kInvalidArgument;
        *info = {};
        PutID(info->cid, Classes[index].ID);
        info->cardinality = kManyInstances;
        Put(info->category, Classes[index].Category);
        Put(info->name, Classes[index].Name);
        Put(info->subCategories, Classes[index].SubCategories);
#ifdef PLUG_SIDES
        Put(info->vendor, "Side/Works"); // a character no folder name may hold
#else
        Put(info->vendor, "Testbench");
#endif
        Put(info->version, "1.0.0");
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
#ifdef PLUG_SIDES
        const TGUID Class = TUIDToGUID(cid);
        TFakeRole Role;
        if (Class == FakeComponentClass)
            Role = TFakeRole::Component;
        else if (Class == FakeControllerClass)
            Role = TFakeRole::Controller;
        else if (Class == FakeSingleClass)
            Role = TFakeRole::Single;
        else
            return kNoInterface;
        auto* Side = new TFakeSide(Role, Config, Recorder);
        const tresult Result = Side->queryInterface(iid, obj);
        static_cast<IComponent*>(Side)->release();
        return Result;
#else
        (void)cid;
        (void)iid;
        return kNoInterface;
#endif
    }

private:
    std::atomic<uint32_t> References{0};
};

TFactory Factory;

} // namespace

#define VN_VST_EXPORT extern "C" __attribute__((visibility("default")))

VN_VST_EXPORT IPluginFactory* GetPluginFactory()
{
    Factory.addRef();
    return &Factory;
}
VN_VST_EXPORT bool ModuleEntry(void*)
{
    ++Entries;
    return true;
}
VN_VST_EXPORT bool ModuleExit()
{
    ++Exits;
    // The module is gone after its exit: a test counts where it outlives it.
    if (ExitCounter)
        ++*ExitCounter;
    return true;
}
VN_VST_EXPORT int32_t TestModuleEntryCount() { return Entries; }
VN_VST_EXPORT int32_t TestModuleExitCount() { return Exits; }
VN_VST_EXPORT void TestVST3SetExitCounter(int32_t* Counter) { ExitCounter = Counter; }
VN_VST_EXPORT void TestVST3Configure(const TFakeConfig* SetConfig) { Config = *SetConfig; }
VN_VST_EXPORT void TestVST3SetRecorder(TFakeRecorder SetRecorder) { Recorder = SetRecorder; }
VN_VST_EXPORT int32_t TestVST3AliveObjects() { return TFakeSide::Alive(); }
VN_VST_EXPORT int64_t TestVST3ProcessedItems() { return TFakeSide::ProcessedItems(); }
