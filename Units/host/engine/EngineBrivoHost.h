#pragma once
// The engine's host object for native plugins, one per process: start-up makes it through the
// host factory before any plugin loads. Plugins call it for parameter and hint notifications,
// MIDI out, mixing helpers, their voices, the mixer lock, sample handles, mixer track buffers,
// the text prompt and song times. Sender is the calling plugin's host tag, its slot object.
//
// Threads: MIDIOut_Delayed, MIDIOut, the AddWave and DistWave helpers, the voice methods, the
// buffer getters and the time getters run on the audio thread and the workers: they allocate
// nothing and take no lock but a track's buffer lock (GetOutBuffer). LockMix, LockPlugin and
// SuspendOutput take the mixer lock (never from inside a plugin's own render). LoadSample,
// PromptEdit, OnHint and LockMix_Shared_Old run on the GUI thread.
#include "Units/host/BrivoHost.h"

#include <atomic>
#include <string>
#include <vector>

class TBrivoHostLinks;
class TChannel;
class TDSPPlugin;
class TFXTrack;

class TEngineBrivoHost : public TBrivoHost {
public:
    explicit TEngineBrivoHost(TBrivoHostLinks& Links);
    ~TEngineBrivoHost() override;  // frees the sample handles plugins left open

    // The plugin's general requests (BrivoHostDispatcher.cpp).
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
    void GetInBuffer(intptr_t Sender, intptr_t Index, PIOBuffer IBuffer) override;
    void GetOutBuffer(intptr_t Sender, intptr_t Index, PIOBuffer OBuffer) override;
    intptr_t TriggerOutputVoice(PVoiceParams VoiceParams, intptr_t SetIndex, intptr_t SetTag) override;
    void OutputVoice_Release(intptr_t Handle) override;
    void OutputVoice_Kill(intptr_t Handle) override;
    int32_t OutputVoice_ProcessEvent(intptr_t Handle, intptr_t EventID, intptr_t EventValue, intptr_t Flags) override;

    // While a sample loads on a plugin's behalf (a state file then loads as a sample).
    bool LoadingSampleForPlugin() const { return FLoadingSample.load(std::memory_order_relaxed); }

    // Swappable by tests before any plugin runs.
    TBrivoHostLinks* Links;

private:
    // The track a slot's output Index goes to (GetOutBuffer step 1); nullptr for none.
    TFXTrack* OutputTrack(TDSPPlugin& Slot, intptr_t Index);
    TFXTrack& MarkedTrack(int32_t Num);
    double TicksToPlugTime(double T, double Offset, intptr_t Index, double Unchanged);
    // The stored data-file name found as an existing file; empty when it is nowhere.
    static std::u16string LocateExistingFile(const std::u16string& Name);
    // A method no engine implements: logged once, then answered with nothing.
    void NotImplemented();

    std::atomic<bool> FLoadingSample{false};
    std::vector<TChannel*> FSampleHandles;  // GUI thread
    std::atomic<bool> FNotImplementedLogged{false};
    std::string FNotImplementedLine;
};

// The factory that makes the engine's host object on Links, for CreateBrivoHost.
TBrivoHostFactory EngineBrivoHostFactory(TBrivoHostLinks& Links);
