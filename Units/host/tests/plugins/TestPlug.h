#pragma once
// The base of the test plugins: every method does nothing until a plugin overrides it. A test
// plugin allocates only in its constructor (mixer tests render it under the real-time trap).
// VN_PLUG_NAME, set by the build, is the plugin's long and short name.

#include "TestPlugParams.h"
#include "Units/host/BrivoPlugIntf.h"

class TTestPlug : public TBrivoPlug {
public:
    TTestPlug(TBrivoPlugHost* SetPlugHost, intptr_t SetHostTag, int32_t Flags, int32_t NumParams = 0)
        : PlugHost(SetPlugHost)
    {
        HostTag = SetHostTag;
        FInfo.SDKVersion = 1;
        FInfo.LongName = VN_PLUG_NAME;
        FInfo.ShortName = VN_PLUG_NAME;
        FInfo.Flags = Flags;
        FInfo.NumParams = NumParams;
        FInfo.DefPoly = 0;
        Info = &FInfo;
    }

    intptr_t Dispatcher(intptr_t ID, intptr_t, intptr_t Value) override
    {
        if (ID == 4 && Value > 0)
            SampleRate = double(Value);
        return 0;
    }
    void Idle_Public() override {}
    void SaveRestoreState(IStream*, LongBool) override {}
    void GetName(int32_t, int32_t, int32_t, char* Name) override { Name[0] = 0; }
    int32_t ProcessEvent(int32_t, int32_t, int32_t) override { return 0; }
    int32_t ProcessParam(int32_t, int32_t, int32_t) override { return 0; }
    void Eff_Render(PWAV32FS SourceBuffer, PWAV32FS DestBuffer, int32_t Length) override
    {
        for (int32_t I = 0; I < Length * 2; ++I)
            DestBuffer[I] = SourceBuffer[I];
    }
    void Gen_Render(PWAV32FS, int32_t& Length) override { Length = 0; }
    intptr_t TriggerVoice(PVoiceParams, intptr_t) override { return -1; }
    void Voice_Release(intptr_t) override {}
    void Voice_Kill(intptr_t) override {}
    int32_t Voice_ProcessEvent(intptr_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Voice_Render(intptr_t, PWAV32FS, int32_t& Length) override
    {
        Length = 0;
        return 1;
    }
    void NewTick() override {}
    void MIDITick() override {}
    void MIDIIn(int32_t&) override {}
    void MsgIn(intptr_t) override {}
    int32_t OutputVoice_ProcessEvent(intptr_t, int32_t, int32_t, int32_t) override { return 0; }
    void OutputVoice_Kill(intptr_t) override {}

protected:
    TBrivoPlugHost* PlugHost;
    TBrivoPlugInfo FInfo{};
    double SampleRate = 44100;
};

// A plugin's parameter kept as its last set value.
inline int32_t UpdateParam(int32_t& Param, int32_t Value, int32_t RECFlags)
{
    if (RECFlags & REC_UpdateValue)
        Param = Value;
    return Param;
}

#define VN_PLUG_EXPORT extern "C" __attribute__((visibility("default")))

#define VN_EXPORT_TEST_PLUG(Class) \
    VN_PLUG_EXPORT TBrivoPlug* CreatePlugInstance(TBrivoPlugHost* SetPlugHost, intptr_t SetHostTag) \
    { \
        return new Class(SetPlugHost, SetHostTag); \
    }
