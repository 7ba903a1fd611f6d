// A plugin that logs every call it receives (slot index and arguments) into a log read through
// the extra export GetCallLog, and that on request calls every slot of its host once, through
// the raw vtable or through the class declarations, with the same arguments; or calls one slot
// with a test's arguments, at once or from inside its next render. PLUG_FLAGS, when the build
// sets it, are its info flags (a generator that renders itself through Gen_Render takes 1).
#include "CallLog.h"
#include "RawSlots.h"
#include "TestPlug.h"

#include <atomic>

#ifndef PLUG_FLAGS
// The overridden methods append their slot number and arguments to one log shared by the whole
// library, and most that return a value answer with that number. Calls toward the host start in
// Dispatcher: two IDs walk through slots 0 to 41 with fixed arguments, one makes a single call
// described by a record, and one parks an array of such records for the next render method to run.
// File-level atomics carry the parked array to the render, and RenderCallsDone tells when its
// results can be read.
#define PLUG_FLAGS 0
#endif

namespace {

// Lives at file level rather than in the plugin, so entries of all instances land in the same log
// and outlast the instance that wrote them.
TCallLog CallLog;
// Null means nothing is parked. The array belongs to the caller and must stay valid until
// RenderCallsDone answers true, because the render reads it and writes results into it.
std::atomic<TRecorderHostCall*> RenderCalls{nullptr};
std::atomic<int32_t> RenderCallCount{0};
std::atomic<bool> RenderCallsMade{false};
std::atomic<bool> ConsumeMIDI{false};

// Makes a recognisable pointer value that points to no object: Fake(110) is 0x1006E. The host
// called with it can compare or record the address but must not read through it.
template <class T = void>
T* Fake(intptr_t N) { return reinterpret_cast<T*>(0x10000 + N); }

// Log arguments are doubles, so integers are exact up to 2^53 in magnitude.
double D(intptr_t V) { return double(V); }

// CallSlot builds the function type from the argument types it is given, so the casts here are
// part of the signature: a bare 1 would be passed as int where the slot takes intptr_t. Arguments
// are mostly derived from the slot number (slot 6 gets 60 to 63), which makes a shifted slot or
// swapped argument visible on the host's side.
void CallHostRaw(TBrivoPlugHost* H, intptr_t Tag)
{
    float L = 1.5f, R = 2.5f;
    intptr_t Handle = 130;
    int32_t Length = 140, C = 270;
    CallSlot<intptr_t>(H, 0, Tag, intptr_t(1), intptr_t(2), intptr_t(3));
    CallSlot<void>(H, 1, Tag, int32_t(11), int32_t(12));
    CallSlot<void>(H, 2, Tag, Fake<const char>(2));
    // Slot 3 takes its two volumes by reference, so their addresses are passed.
    CallSlot<void>(H, 3, &L, &R, int32_t(-32), 0.75f);
    CallSlot<void>(H, 4, intptr_t(40));
    CallSlot<void>(H, 5, intptr_t(50), LongBool(1));
    CallSlot<int32_t>(H, 6, intptr_t(60), intptr_t(61), intptr_t(62), intptr_t(63));
    CallSlot<void>(H, 7);
    CallSlot<void>(H, 8);
    CallSlot<void>(H, 9, Tag, intptr_t(90));
    CallSlot<void>(H, 10, Tag, intptr_t(100));
    CallSlot<void>(H, 11, Fake(110), Fake(111), int32_t(112), 0.25f, 0.5f, &L, &R);
    CallSlot<void>(H, 12, Fake(120), Fake(121), int32_t(122), 0.125f, 0.0625f, &L, &R);
    CallSlot<bool>(H, 13, &Handle, Fake<const char>(13), Fake<TWaveFormatExtensible>(131), int32_t(132));
    CallSlot<void*>(H, 14, intptr_t(141), &Length);
    CallSlot<void>(H, 15, intptr_t(150));
    CallSlot<int32_t>(H, 16);
    CallSlot<double>(H, 17);
    CallSlot<double>(H, 18);
    CallSlot<void>(H, 19, Tag, intptr_t(191), intptr_t(192));
    CallSlot<void*>(H, 20, intptr_t(-20));
    CallSlot<void>(H, 21, Tag, intptr_t(210));
    CallSlot<void>(H, 22, Tag, intptr_t(220));
    CallSlot<void>(H, 23, intptr_t(230), Fake<TSampleInfo>(231));
    CallSlot<void>(H, 24, int32_t(240), int32_t(241), Fake(242), int32_t(243), 0.5f, 0.25f, 2.0f);
    CallSlot<void*>(H, 25, int32_t(250));
    CallSlot<void*>(H, 26, Tag, int32_t(260));
    CallSlot<bool>(H, 27, int32_t(271), int32_t(272), Fake<const char>(273), Fake<char>(274), &C);
    CallSlot<void>(H, 28);
    CallSlot<void>(H, 29);
    CallSlot<void>(H, 30, intptr_t(300), int32_t(301), Fake<TSampleRegion>(302));
    CallSlot<void>(H, 31, &L, &R, -0.5f, 0.8f);
    CallSlot<void>(H, 32, Tag);
    CallSlot<void>(H, 33, Tag);
    CallSlot<void>(H, 34);
    CallSlot<void>(H, 35);
    CallSlot<void>(H, 36, Tag, intptr_t(360), Fake<TIOBuffer>(361));
    CallSlot<void>(H, 37, Tag, intptr_t(370), Fake<TIOBuffer>(371));
    CallSlot<intptr_t>(H, 38, Fake<TVoiceParams>(380), intptr_t(381), intptr_t(382));
    CallSlot<void>(H, 39, intptr_t(390));
    CallSlot<void>(H, 40, intptr_t(400));
    CallSlot<int32_t>(H, 41, intptr_t(410), intptr_t(411), intptr_t(412), intptr_t(413));
}

// Must stay in step with CallHostRaw, same order and same values, since the two runs are
// comparable only if each declared method lands in the slot numbered there. A method declared in
// another position would show up as a difference between them.
void CallHostDeclared(TBrivoPlugHost* H, intptr_t Tag)
{
    float L = 1.5f, R = 2.5f;
    intptr_t Handle = 130;
    int32_t Length = 140, C = 270;
    H->Dispatcher(Tag, 1, 2, 3);
    H->OnParamChanged(Tag, 11, 12);
    H->OnHint(Tag, Fake<const char>(2));
    H->ComputeLRVol_Old(L, R, -32, 0.75f);
    H->Voice_Release(40);
    H->Voice_Kill(50, 1);
    H->Voice_ProcessEvent(60, 61, 62, 63);
    H->LockMix();
    H->UnlockMix();
    H->MIDIOut_Delayed(Tag, 90);
    H->MIDIOut(Tag, 100);
    H->AddWave_32FM_32FS_Ramp(Fake(110), Fake(111), 112, 0.25f, 0.5f, L, R);
    H->AddWave_32FS_32FS_Ramp(Fake(120), Fake(121), 122, 0.125f, 0.0625f, L, R);
    H->LoadSample(Handle, Fake<const char>(13), Fake<TWaveFormatExtensible>(131), 132);
    H->GetSampleData(141, Length);
    H->CloseSample(150);
    H->GetSongMixingTime();
    H->GetSongMixingTime_A();
    H->GetSongPlayingTime();
    H->OnControllerChanged(Tag, 191, 192);
    H->GetSendBuffer(-20);
    H->PlugMsg_Delayed(Tag, 210);
    H->PlugMsg_Kill(Tag, 220);
    H->GetSampleInfo(230, Fake<TSampleInfo>(231));
    H->DistWave_32FM(240, 241, Fake(242), 243, 0.5f, 0.25f, 2.0f);
    H->GetMixBuffer(250);
    H->GetInsBuffer(Tag, 260);
    H->PromptEdit(271, 272, Fake<const char>(273), Fake<char>(274), C);
    H->SuspendOutput();
    H->ResumeOutput();
    H->GetSampleRegion(300, 301, Fake<TSampleRegion>(302));
    H->ComputeLRVol(L, R, -0.5f, 0.8f);
    H->LockPlugin(Tag);
    H->UnlockPlugin(Tag);
    H->LockMix_Shared_Old();
    H->UnlockMix_Shared_Old();
    H->GetInBuffer(Tag, 360, Fake<TIOBuffer>(361));
    H->GetOutBuffer(Tag, 370, Fake<TIOBuffer>(371));
    H->TriggerOutputVoice(Fake<TVoiceParams>(380), 381, 382);
    H->OutputVoice_Release(390);
    H->OutputVoice_Kill(400);
    H->OutputVoice_ProcessEvent(410, 411, 412, 413);
}

// Turns an integer from a call record back into the pointer the test stored in it.
template <class T>
T* P(intptr_t V) { return reinterpret_cast<T*>(V); }

// C.Slot picks the signature; integers and pointers are taken from C.I and by-value floats from
// C.F, each in parameter order. Tag is supplied here and takes no place in C.I, so for slot 1 I[0]
// is already the parameter after the tag. Slots returning void leave the result fields as they
// were.
void CallHostSlot(TBrivoPlugHost* H, intptr_t Tag, TRecorderHostCall& C)
{
    const intptr_t* I = C.I;
    const float* F = C.F;
    const int32_t S = C.Slot;
    switch (S) {
    case 0: C.Result = CallSlot<intptr_t>(H, S, Tag, I[0], I[1], I[2]); break;
    case 1: CallSlot<void>(H, S, Tag, int32_t(I[0]), int32_t(I[1])); break;
    case 2: CallSlot<void>(H, S, Tag, P<const char>(I[0])); break;
    case 3: CallSlot<void>(H, S, P<float>(I[0]), P<float>(I[1]), int32_t(I[2]), F[0]); break;
    case 4: case 15: CallSlot<void>(H, S, I[0]); break;
    case 5: CallSlot<void>(H, S, I[0], LongBool(I[1])); break;
    case 6: C.Result = CallSlot<int32_t>(H, S, I[0], I[1], I[2], I[3]); break;
    case 7: case 8: case 28: case 29: case 34: case 35: CallSlot<void>(H, S); break;
    case 9: case 10: case 21: case 22: CallSlot<void>(H, S, Tag, I[0]); break;
    // Both ramp calls mix the two arrays: F[0] and F[1] are passed by value, while I[3] and I[4]
    // hold addresses of floats passed by reference.
    case 11: case 12:
        CallSlot<void>(H, S, P<void>(I[0]), P<void>(I[1]), int32_t(I[2]), F[0], F[1], P<float>(I[3]), P<float>(I[4]));
        break;
    case 13:
        C.Result = CallSlot<bool>(H, S, P<intptr_t>(I[0]), P<const char>(I[1]), P<TWaveFormatExtensible>(I[2]),
                                  int32_t(I[3]));
        break;
    case 14: C.Result = intptr_t(CallSlot<void*>(H, S, I[0], P<int32_t>(I[1]))); break;
    case 16: C.Result = CallSlot<int32_t>(H, S); break;
    // The slots returning double answer in DResult, since Result would lose the fraction.
    case 17: case 18: C.DResult = CallSlot<double>(H, S); break;
    case 19: CallSlot<void>(H, S, Tag, I[0], I[1]); break;
    case 20: C.Result = intptr_t(CallSlot<void*>(H, S, I[0])); break;
    case 23: CallSlot<void>(H, S, I[0], P<TSampleInfo>(I[1])); break;
    case 24:
        CallSlot<void>(H, S, int32_t(I[0]), int32_t(I[1]), P<void>(I[2]), int32_t(I[3]), F[0], F[1], F[2]);
        break;
    case 25: C.Result = intptr_t(CallSlot<void*>(H, S, int32_t(I[0]))); break;
    case 26: C.Result = intptr_t(CallSlot<void*>(H, S, Tag, int32_t(I[0]))); break;
    case 27:
        C.Result = CallSlot<bool>(H, S, int32_t(I[0]), int32_t(I[1]), P<const char>(I[2]), P<char>(I[3]),
                                  P<int32_t>(I[4]));
        break;
    case 30: CallSlot<void>(H, S, I[0], int32_t(I[1]), P<TSampleRegion>(I[2])); break;
    case 31: CallSlot<void>(H, S, P<float>(I[0]), P<float>(I[1]), F[0], F[1]); break;
    case 32: case 33: CallSlot<void>(H, S, Tag); break;
    case 36: case 37: CallSlot<void>(H, S, Tag, I[0], P<TIOBuffer>(I[1])); break;
    case 38: C.Result = CallSlot<intptr_t>(H, S, P<TVoiceParams>(I[0]), I[1], I[2]); break;
    case 39: case 40: CallSlot<void>(H, S, I[0]); break;
    case 41: C.Result = CallSlot<int32_t>(H, S, I[0], I[1], I[2], I[3]); break;
    // An unknown slot number makes no call and leaves the record unchanged.
    default: break;
    }
}

} // namespace

// The number given to CallLog.Add is the method's vtable slot, counted from DestroyObject as 0.
// Returning that same number lets a caller check that the result came from the method it meant to
// reach.
class TRecorderPlug : public TTestPlug {
public:
    TRecorderPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, PLUG_FLAGS) {}
    void DestroyObject() override
    {
        // Logged before the base method runs, while the object still exists.
        CallLog.Add(0, {});
        TTestPlug::DestroyObject();
    }
    intptr_t Dispatcher(intptr_t ID, intptr_t Index, intptr_t Value) override
    {
        // The request is logged before it is carried out, so it precedes any calls the host makes
        // back into the plugin meanwhile.
        CallLog.Add(1, {D(ID), D(Index), D(Value)});
        if (ID == RecorderCallHostRaw)
            CallHostRaw(PlugHost, HostTag);
        else if (ID == RecorderCallHostDeclared)
            CallHostDeclared(PlugHost, HostTag);
        else if (ID == RecorderCallHostSlot)
            CallHostSlot(PlugHost, HostTag, *reinterpret_cast<TRecorderHostCall*>(Value));
        else if (ID == RecorderCallHostOnRender) {
            // The order matters: the done flag is cleared and the count stored before the pointer
            // is published, so a render that sees the array also sees its count. Park a new array
            // only after the previous one is done, as the count is shared.
            RenderCallsMade = false;
            RenderCallCount = int32_t(Index);
            RenderCalls = reinterpret_cast<TRecorderHostCall*>(Value);
        } else if (ID == RecorderConsumeMIDI)
            ConsumeMIDI = Index != 0;
        // The base Dispatcher is not called; ID 4, for example, answers 5 and leaves SampleRate
        // alone.
        return ID + 1;
    }
    void Idle_Public() override { CallLog.Add(2, {}); }
    void SaveRestoreState(IStream* Stream, LongBool Save) override { CallLog.Add(3, {PtrArg(Stream), D(Save)}); }
    void GetName(int32_t Section, int32_t Index, int32_t Value, char* Name) override
    {
        CallLog.Add(4, {D(Section), D(Index), D(Value), PtrArg(Name)});
    }
    int32_t ProcessEvent(int32_t EventID, int32_t EventValue, int32_t Flags) override
    {
        CallLog.Add(5, {D(EventID), D(EventValue), D(Flags)});
        return 5;
    }
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        CallLog.Add(6, {D(Index), D(Value), D(RECFlags)});
        return 6;
    }
    void Eff_Render(PWAV32FS SourceBuffer, PWAV32FS DestBuffer, int32_t Length) override
    {
        // DestBuffer is not written; only its address is logged.
        CallLog.Add(7, {PtrArg(SourceBuffer), PtrArg(DestBuffer), D(Length)});
        MakeRenderCalls();
    }
    void Gen_Render(PWAV32FS DestBuffer, int32_t& Length) override
    {
        CallLog.Add(8, {PtrArg(DestBuffer), D(Length)});
        MakeRenderCalls();
    }
    intptr_t TriggerVoice(PVoiceParams VoiceParams, intptr_t SetTag) override
    {
        CallLog.Add(9, {PtrArg(VoiceParams), D(SetTag)});
        return 9;
    }
    void Voice_Release(intptr_t Handle) override { CallLog.Add(10, {D(Handle)}); }
    void Voice_Kill(intptr_t Handle) override { CallLog.Add(11, {D(Handle)}); }
    int32_t Voice_ProcessEvent(intptr_t Handle, int32_t EventID, int32_t EventValue, int32_t Flags) override
    {
        CallLog.Add(12, {D(Handle), D(EventID), D(EventValue), D(Flags)});
        return 12;
    }
    int32_t Voice_Render(intptr_t Handle, PWAV32FS DestBuffer, int32_t& Length) override
    {
        CallLog.Add(13, {D(Handle), PtrArg(DestBuffer), D(Length)});
        MakeRenderCalls();
        return 13;
    }
    void NewTick() override { CallLog.Add(14, {}); }
    void MIDITick() override { CallLog.Add(15, {}); }
    void MIDIIn(int32_t& Msg) override
    {
        // The incoming message is logged first, because consuming it overwrites the caller's
        // variable with -1.
        CallLog.Add(16, {D(Msg)});
        if (ConsumeMIDI)
            Msg = -1;
    }
    void MsgIn(intptr_t Msg) override { CallLog.Add(17, {D(Msg)}); }
    int32_t OutputVoice_ProcessEvent(intptr_t Handle, int32_t EventID, int32_t EventValue, int32_t Flags) override
    {
        CallLog.Add(18, {D(Handle), D(EventID), D(EventValue), D(Flags)});
        return 18;
    }
    void OutputVoice_Kill(intptr_t Handle) override { CallLog.Add(19, {D(Handle)}); }

private:
    // Shared by the three render methods. The exchange takes the array and clears the pointer in
    // one step, so a parked array runs once, in whichever render comes first.
    void MakeRenderCalls()
    {
        TRecorderHostCall* Calls = RenderCalls.exchange(nullptr);
        if (!Calls)
            return;
        for (int32_t I = 0; I < RenderCallCount; ++I)
            CallHostSlot(PlugHost, HostTag, Calls[I]);
        // Set after the last call, so whoever sees true finds the results already written.
        RenderCallsMade = true;
    }
};

VN_EXPORT_TEST_PLUG(TRecorderPlug)

VN_PLUG_EXPORT TCallLog* GetCallLog() { return &CallLog; }
// False before any array has run and again from the moment a new one is parked.
VN_PLUG_EXPORT bool RenderCallsDone() { return RenderCallsMade; }
