#pragma once
// The neutral host object for native plugins: every method answers 0 or nil and changes nothing,
// except MIDIOut. Programs that compile plugin hosting without the engine (the plugin pack, the
// plugin manager) use it as it is; the engine installs a factory that makes its own descendant.
#include "Units/host/BrivoPlugIntf.h"

#include <functional>

class TBrivoHost : public TBrivoPlugHost {
public:
    intptr_t Dispatcher(intptr_t Sender, intptr_t ID, intptr_t Index, intptr_t Value) override;
    void OnParamChanged(intptr_t Sender, int32_t Index, int32_t Value) override;
    void OnHint(intptr_t Sender, const char* Text) override;
    void ComputeLRVol_Old(float& LVol, float& RVol, int32_t Pan, float Volume) override;
    void Voice_Release(intptr_t Sender) override;
    void Voice_Kill(intptr_t Sender, LongBool KillHandle) override;
    int32_t Voice_ProcessEvent(intptr_t Sender, intptr_t EventID, intptr_t EventValue, intptr_t Flags) override;
    void LockMix() override;
    void UnlockMix() override;
    void MIDIOut_Delayed(intptr_t Sender, intptr_t Msg) override;
    void MIDIOut(intptr_t Sender, intptr_t Msg) override;
    void AddWave_32FM_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol, float RVol,
                                float& LastLVol, float& LastRVol) override;
    void AddWave_32FS_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol, float RVol,
                                float& LastLVol, float& LastRVol) override;
    bool LoadSample(intptr_t& Handle, const char* FileName, TWaveFormatExtensible* NeededFormat, int32_t Flags) override;
    void* GetSampleData(intptr_t Handle, int32_t& Length) override;
    void CloseSample(intptr_t Handle) override;
    int32_t GetSongMixingTime() override;
    double GetSongMixingTime_A() override;
    double GetSongPlayingTime() override;
    void OnControllerChanged(intptr_t Sender, intptr_t Index, intptr_t Value) override;
    void* GetSendBuffer(intptr_t Num) override;
    void PlugMsg_Delayed(intptr_t Sender, intptr_t SetMsg) override;
    void PlugMsg_Kill(intptr_t Sender, intptr_t Msg) override;
    void GetSampleInfo(intptr_t Handle, PSampleInfo Info) override;
    void DistWave_32FM(int32_t DistType, int32_t DistThres, void* SourceBuffer, int32_t Length, float DryVol, float WetVol,
                       float Mul) override;
    void* GetMixBuffer(int32_t Num) override;
    void* GetInsBuffer(intptr_t Sender, int32_t Ofs) override;
    bool PromptEdit(int32_t x, int32_t y, const char* SetCaption, char* s, int32_t& c) override;
    void SuspendOutput() override;
    void ResumeOutput() override;
    void GetSampleRegion(intptr_t Handle, int32_t RegionNum, PSampleRegion Region) override;
    void ComputeLRVol(float& LVol, float& RVol, float Pan, float Volume) override;
    void LockPlugin(intptr_t Sender) override;
    void UnlockPlugin(intptr_t Sender) override;
    void LockMix_Shared_Old() override;
    void UnlockMix_Shared_Old() override;
    void GetInBuffer(intptr_t Sender, intptr_t Index, PIOBuffer IBuffer) override;
    void GetOutBuffer(intptr_t Sender, intptr_t Index, PIOBuffer OBuffer) override;
    intptr_t TriggerOutputVoice(PVoiceParams VoiceParams, intptr_t SetIndex, intptr_t SetTag) override;
    void OutputVoice_Release(intptr_t Handle) override;
    void OutputVoice_Kill(intptr_t Handle) override;
    int32_t OutputVoice_ProcessEvent(intptr_t Handle, intptr_t EventID, intptr_t EventValue, intptr_t Flags) override;
};

// Where plugins' MIDI out goes: called from any thread, the audio thread among them, so it must
// neither block nor allocate. It stays alive while installed; none installed, the messages go
// nowhere.
class TBrivoMIDIOut {
public:
    virtual void MIDIOut(uint32_t Msg) noexcept = 0;
protected:
    ~TBrivoMIDIOut() = default;
};
void SetBrivoMIDIOut(TBrivoMIDIOut* Out);

// The host object every plugin is created with; nil until start-up creates it.
extern TBrivoPlugHost* BrivoPlugHost;
// Makes the process's host object; none installed, CreateBrivoHost makes a plain TBrivoHost.
using TBrivoHostFactory = std::function<TBrivoPlugHost*()>;
void SetBrivoHostFactory(TBrivoHostFactory Factory);
// Creates the process's host object through the factory when there is none yet.
void CreateBrivoHost();
// Frees the host object and clears BrivoPlugHost.
void FreeBrivoHost();
