/*
 * Every override stores its slot number and its arguments as doubles in one log, then gives a
 * neutral answer, so a test can load a plugin, drive it and afterwards read what it asked of the
 * host and in which order. Slots run from 0 to 41 in the order the methods stand here. Integers
 * pass through D, pointers through PtrArg, and floats go in as they are. Arguments taken by
 * reference are logged with the value the caller brought and are never written, so a plugin gets
 * its own values back.
 */
#pragma once
// A host object for tests that logs every call (slot index and arguments) and answers 0 or nil.
#include "Units/host/BrivoPlugIntf.h"
#include "Units/host/tests/plugins/CallLog.h"

class TRecordingHost : public TBrivoPlugHost {
public:
    // Public so that tests can read Count and the Slot and Args of each call. Setting Count to 0
    // starts the log afresh between cases.
    TCallLog Log;

    // Args follow the parameter order, so Dispatcher(7, 30, 0, 100) becomes slot 0 with {7, 30, 0,
    // 100}, and a test finds ID in Args[1] and Value in Args[3].
    intptr_t Dispatcher(intptr_t Sender, intptr_t ID, intptr_t Index, intptr_t Value) override
    {
        Log.Add(0, {D(Sender), D(ID), D(Index), D(Value)});
        return 0;
    }
    void OnParamChanged(intptr_t Sender, int32_t Index, int32_t Value) override { Log.Add(1, {D(Sender), D(Index), D(Value)}); }
    void OnHint(intptr_t Sender, const char* Text) override { Log.Add(2, {D(Sender), PtrArg(Text)}); }
    // No volumes are computed: LVol and RVol go into the log as they came and stay so.
    void ComputeLRVol_Old(float& LVol, float& RVol, int32_t Pan, float Volume) override { Log.Add(3, {LVol, RVol, D(Pan), Volume}); }
    void Voice_Release(intptr_t Sender) override { Log.Add(4, {D(Sender)}); }
    void Voice_Kill(intptr_t Sender, LongBool KillHandle) override { Log.Add(5, {D(Sender), D(KillHandle)}); }
    int32_t Voice_ProcessEvent(intptr_t Sender, intptr_t EventID, intptr_t EventValue, intptr_t Flags) override
    {
        Log.Add(6, {D(Sender), D(EventID), D(EventValue), D(Flags)});
        return 0;
    }
    // No lock is taken here or in the other lock and unlock calls. They only leave their slots in
    // the log, so the pairing can be checked there and a missing unlock cannot block a test.
    void LockMix() override { Log.Add(7, {}); }
    void UnlockMix() override { Log.Add(8, {}); }
    void MIDIOut_Delayed(intptr_t Sender, intptr_t Msg) override { Log.Add(9, {D(Sender), D(Msg)}); }
    void MIDIOut(intptr_t Sender, intptr_t Msg) override { Log.Add(10, {D(Sender), D(Msg)}); }
    // Mixes nothing: DestBuffer stays untouched, and LastLVol and LastRVol do not move on to the
    // new volumes.
    void AddWave_32FM_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol, float RVol,
                                float& LastLVol, float& LastRVol) override
    {
        Log.Add(11, {PtrArg(SourceBuffer), PtrArg(DestBuffer), D(Length), LVol, RVol, LastLVol, LastRVol});
    }
    void AddWave_32FS_32FS_Ramp(void* SourceBuffer, void* DestBuffer, int32_t Length, float LVol, float RVol,
                                float& LastLVol, float& LastRVol) override
    {
        Log.Add(12, {PtrArg(SourceBuffer), PtrArg(DestBuffer), D(Length), LVol, RVol, LastLVol, LastRVol});
    }
    // Reports failure and leaves Handle at the caller's value, so a plugin under test has to cope
    // without its sample.
    bool LoadSample(intptr_t& Handle, const char* FileName, TWaveFormatExtensible* NeededFormat, int32_t Flags) override
    {
        Log.Add(13, {D(Handle), PtrArg(FileName), PtrArg(NeededFormat), D(Flags)});
        return false;
    }
    // Length keeps the caller's value next to the nil result, so the result has to be checked, not
    // the length.
    void* GetSampleData(intptr_t Handle, int32_t& Length) override
    {
        Log.Add(14, {D(Handle), D(Length)});
        return nullptr;
    }
    void CloseSample(intptr_t Handle) override { Log.Add(15, {D(Handle)}); }
    int32_t GetSongMixingTime() override
    {
        Log.Add(16, {});
        return 0;
    }
    // The three time calls all answer 0 and differ only in their slot, 16 to 18.
    double GetSongMixingTime_A() override
    {
        Log.Add(17, {});
        return 0;
    }
    double GetSongPlayingTime() override
    {
        Log.Add(18, {});
        return 0;
    }
    void OnControllerChanged(intptr_t Sender, intptr_t Index, intptr_t Value) override { Log.Add(19, {D(Sender), D(Index), D(Value)}); }
    void* GetSendBuffer(intptr_t Num) override
    {
        Log.Add(20, {D(Num)});
        return nullptr;
    }
    void PlugMsg_Delayed(intptr_t Sender, intptr_t SetMsg) override { Log.Add(21, {D(Sender), D(SetMsg)}); }
    void PlugMsg_Kill(intptr_t Sender, intptr_t Msg) override { Log.Add(22, {D(Sender), D(Msg)}); }
    // Info is not filled in, so its fields hold whatever the plugin put there.
    void GetSampleInfo(intptr_t Handle, PSampleInfo Info) override { Log.Add(23, {D(Handle), PtrArg(Info)}); }
    void DistWave_32FM(int32_t DistType, int32_t DistThres, void* SourceBuffer, int32_t Length, float DryVol, float WetVol,
                       float Mul) override
    {
        Log.Add(24, {D(DistType), D(DistThres), PtrArg(SourceBuffer), D(Length), DryVol, WetVol, Mul});
    }
    void* GetMixBuffer(int32_t Num) override
    {
        Log.Add(25, {D(Num)});
        return nullptr;
    }
    void* GetInsBuffer(intptr_t Sender, int32_t Ofs) override
    {
        Log.Add(26, {D(Sender), D(Ofs)});
        return nullptr;
    }
    // Answers as if the edit was not accepted, with s and c unchanged.
    bool PromptEdit(int32_t x, int32_t y, const char* SetCaption, char* s, int32_t& c) override
    {
        Log.Add(27, {D(x), D(y), PtrArg(SetCaption), PtrArg(s), D(c)});
        return false;
    }
    void SuspendOutput() override { Log.Add(28, {}); }
    void ResumeOutput() override { Log.Add(29, {}); }
    void GetSampleRegion(intptr_t Handle, int32_t RegionNum, PSampleRegion Region) override
    {
        Log.Add(30, {D(Handle), D(RegionNum), PtrArg(Region)});
    }
    // Differs from slot 3 in taking Pan as a float, which is therefore logged without D.
    void ComputeLRVol(float& LVol, float& RVol, float Pan, float Volume) override { Log.Add(31, {LVol, RVol, Pan, Volume}); }
    void LockPlugin(intptr_t Sender) override { Log.Add(32, {D(Sender)}); }
    void UnlockPlugin(intptr_t Sender) override { Log.Add(33, {D(Sender)}); }
    void LockMix_Shared_Old() override { Log.Add(34, {}); }
    void UnlockMix_Shared_Old() override { Log.Add(35, {}); }
    // Neither this nor GetOutBuffer fills in the buffer record.
    void GetInBuffer(intptr_t Sender, intptr_t Index, PIOBuffer IBuffer) override { Log.Add(36, {D(Sender), D(Index), PtrArg(IBuffer)}); }
    void GetOutBuffer(intptr_t Sender, intptr_t Index, PIOBuffer OBuffer) override { Log.Add(37, {D(Sender), D(Index), PtrArg(OBuffer)}); }
    // The answer 0 is also what the plugin will hold as its voice handle.
    intptr_t TriggerOutputVoice(PVoiceParams VoiceParams, intptr_t SetIndex, intptr_t SetTag) override
    {
        Log.Add(38, {PtrArg(VoiceParams), D(SetIndex), D(SetTag)});
        return 0;
    }
    void OutputVoice_Release(intptr_t Handle) override { Log.Add(39, {D(Handle)}); }
    void OutputVoice_Kill(intptr_t Handle) override { Log.Add(40, {D(Handle)}); }
    int32_t OutputVoice_ProcessEvent(intptr_t Handle, intptr_t EventID, intptr_t EventValue, intptr_t Flags) override
    {
        Log.Add(41, {D(Handle), D(EventID), D(EventValue), D(Flags)});
        return 0;
    }

private:
    // Braces refuse an implicit conversion from integer to double, hence this explicit one.
    // Narrower integers widen to intptr_t first, and values up to 2^53 in size stay exact.
    static double D(intptr_t V) { return double(V); }
};
