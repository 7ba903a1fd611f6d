#pragma once
// The VST3 fake's module for tests of the host: opened before a plugin loads it, so that its
// recorder, answers and exit counter are set; a host that keeps what the plugin tells it; and
// plugins of the fake's classes.
#include <dlfcn.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Units/base/x32x64.h"
#include "Units/host/AudioPluginHostIf.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/VST3FakeCalls.h"
#include "Units/host/tests/plugins/VST3Module.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace vst3test {
inline const std::string SidesBundle = std::string(VN_TEST_VST3_PLUGINS) + "Sides.vst3";
inline const std::string SidesLibrary = Utf16ToUtf8(VST3BundleLibrary(Utf8ToUtf16(SidesBundle)));

inline bool SidesLoaded()
{
    void* Handle = dlopen(SidesLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (Handle)
        dlclose(Handle);
    return Handle != nullptr;
}

template <class T> inline T FakeProc(void* Handle, const char* Name)
{
    auto P = reinterpret_cast<T>(dlsym(Handle, Name));
    if (!P)
        throw std::runtime_error(std::string("the fake module lacks ") + Name);
    return P;
}

// The fake's module, opened before a plugin loads it so that its recorder, answers and exit
// counter are set; closed again, the plugins alone keep it loaded.
class TFakeModule {
public:
    explicit TFakeModule(const TFakeConfig& Config = {}) : Handle(dlopen(SidesLibrary.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        FakeCalls().clear();
        FakeProc<void (*)(TFakeRecorder)>(Handle, kTestVST3SetRecorderName)(RecordFakeCall);
        FakeProc<void (*)(int32_t*)>(Handle, kTestVST3SetExitCounterName)(&Exits);
        Configure(Config);
    }
    ~TFakeModule()
    {
        Close();
        // A module some plugin still holds must not call into this test's objects any more.
        if (void* Left = dlopen(SidesLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            FakeProc<void (*)(TFakeRecorder)>(Left, kTestVST3SetRecorderName)(nullptr);
            FakeProc<void (*)(int32_t*)>(Left, kTestVST3SetExitCounterName)(nullptr);
            dlclose(Left);
        }
    }
    TFakeModule(const TFakeModule&) = delete;
    TFakeModule& operator=(const TFakeModule&) = delete;

    void Configure(const TFakeConfig& Config)
    {
        FakeProc<void (*)(const TFakeConfig*)>(Handle, kTestVST3ConfigureName)(&Config);
    }
    int64_t ProcessedItems() { return FakeProc<int64_t (*)()>(Handle, kTestVST3ProcessedItemsName)(); }
    int32_t AliveObjects() { return FakeProc<int32_t (*)()>(Handle, kTestVST3AliveObjectsName)(); }
    void Close()
    {
        if (Handle)
            dlclose(Handle);
        Handle = nullptr;
    }

    int32_t Exits = 0;

private:
    void* Handle;
};

// What the plugin told its owner.
class TVST3TestHost : public TBaseAudioPluginHost {
public:
    void OnIOChanged() override { Events.push_back("IOChanged"); }
    void OnLatencyChanged(bool CanSetActive) override { Events.push_back("LatencyChanged " + std::to_string(CanSetActive)); }
    void OnStuffChanged(TStuffChangedSet Changed, bool Post) override
    {
        Events.push_back("StuffChanged " + std::to_string(Changed) + " " + std::to_string(Post));
    }
    void AddToLog(const std::u16string& Text, bool, int32_t IncLevel, bool) override
    {
        Log.push_back(Utf16ToUtf8(Text) + " " + std::to_string(IncLevel));
    }
    void OnHint(const std::u16string& Text, bool Direct) override
    {
        Events.push_back("Hint " + Utf16ToUtf8(Text) + " " + std::to_string(Direct));
    }
    int32_t ShowMsgBox(const std::u16string& Text, int32_t Flags) override
    {
        Events.push_back("MsgBox " + std::to_string(Flags) + " " + Utf16ToUtf8(Text));
        return 0;
    }
    void OnParamChanged(int32_t Index, float Value) override
    {
        Events.push_back("ParamChanged " + std::to_string(Index) + " " + std::to_string(Value));
    }
    bool CanAutomateParam(int32_t) override { return Automate; }
    void OnRequestTimeInfo(uint32_t, TTimeInfoRec& Info) override { Info = Time; }
    std::vector<std::string> Events, Log;
    bool Automate = true;
    TTimeInfoRec Time;
};

inline TAudioPluginInfo FakeInfo(const TGUID& Class, int32_t Kind = 7, const std::string& File = SidesBundle)
{
    TAudioPluginInfo Info;
    Info.Kind = Kind;
    Info.GUID = Class;
    SetAudioPluginText(Info.Filename, File);
    return Info;
}

inline std::unique_ptr<TVST3Plugin> MakePlugin(TAudioPluginHostIf* Host, const TAudioPluginInfo& Info)
{
    return std::make_unique<TVST3Plugin>(Host, &Info, TAudioProps{44100, 512, 120, {}});
}

// The calls recorded since the last look.
inline TFakeCallList TakeCalls()
{
    TFakeCallList Calls;
    Calls.swap(FakeCalls());
    return Calls;
}

// A ".vstpreset" file of the fake's component class holding only a component state.
inline std::string ComponentPresetFile(const std::string& ComponentState)
{
    std::string File = "VST3";
    File.append("\1\0\0\0", 4);
    File += TUIDToText(GUIDToTUID(FakeComponentClass).data());
    const uint64_t ListAt = 48 + ComponentState.size();
    uint8_t Number[8];
    PutLE64(Number, ListAt);
    File.append(reinterpret_cast<char*>(Number), 8);
    File += ComponentState;
    File += "List";
    File.append("\1\0\0\0", 4);
    File += "Comp";
    PutLE64(Number, 48);
    File.append(reinterpret_cast<char*>(Number), 8);
    PutLE64(Number, ComponentState.size());
    File.append(reinterpret_cast<char*>(Number), 8);
    return File;
}

} // namespace vst3test
