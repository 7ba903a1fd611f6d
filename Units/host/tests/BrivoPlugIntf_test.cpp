// The vtable slots of both sides of the plugin contract, as code that knows only the slot
// numbers calls them, against the calls our class declarations make.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "Units/host/tests/RecordingHost.h"
#include "Units/host/tests/TestPlugins.h"
#include "Units/host/tests/plugins/RawSlots.h"

namespace {

const std::u16string RecorderFile = TestPluginFile("Generators/Recorder/Recorder.dll");

// The log is reached through a function the library itself exports, so it belongs to the loaded
// recorder. Copy what is needed from it before the library is freed.
TCallLog& RecorderLog(intptr_t Library)
{
    auto Get = reinterpret_cast<TGetCallLog>(dlsym(reinterpret_cast<void*>(Library), GetCallLogName));
    EXPECT_NE(Get, nullptr);
    return *Get();
}

// Makes a recognisable pointer value with no object behind it, to be logged and compared but not
// followed: Fake<IStream>(30) is 0x2001E.
template <class T = void>
T* Fake(intptr_t N) { return reinterpret_cast<T*>(0x20000 + N); }

// Each argument value is ten times the slot number plus a small offset, so slot 12 gets 120 to 123
// and a swapped or shifted argument shows in the log. CallPlugDeclared has to make the same calls
// with the same values in the same order, because the two logs are compared whole.
void CallPlugRaw(TBrivoPlug* P)
{
    // These three go by address below, which is how a reference parameter travels in a raw call.
    // The declared calls pass the variables themselves.
    int32_t Length = 80, Length2 = 130, Msg = 160;
    CallSlot<intptr_t>(P, 1, intptr_t(10), intptr_t(11), intptr_t(12));
    CallSlot<void>(P, 2);
    CallSlot<void>(P, 3, Fake<IStream>(30), LongBool(1));
    CallSlot<void>(P, 4, int32_t(40), int32_t(41), int32_t(42), Fake<char>(43));
    CallSlot<int32_t>(P, 5, int32_t(50), int32_t(51), int32_t(52));
    CallSlot<int32_t>(P, 6, int32_t(60), int32_t(61), int32_t(62));
    CallSlot<void>(P, 7, Fake<float>(70), Fake<float>(71), int32_t(72));
    CallSlot<void>(P, 8, Fake<float>(81), &Length);
    CallSlot<intptr_t>(P, 9, Fake<TVoiceParams>(90), intptr_t(91));
    CallSlot<void>(P, 10, intptr_t(100));
    CallSlot<void>(P, 11, intptr_t(110));
    CallSlot<int32_t>(P, 12, intptr_t(120), int32_t(121), int32_t(122), int32_t(123));
    CallSlot<int32_t>(P, 13, intptr_t(131), Fake<float>(132), &Length2);
    CallSlot<void>(P, 14);
    CallSlot<void>(P, 15);
    CallSlot<void>(P, 16, &Msg);
    CallSlot<void>(P, 17, intptr_t(170));
    CallSlot<int32_t>(P, 18, intptr_t(180), int32_t(181), int32_t(182), int32_t(183));
    CallSlot<void>(P, 19, intptr_t(190));
    // Slot 0 destroys the plugin, so it can only come last.
    CallSlot<void>(P, 0);
}

// The counterpart of CallPlugRaw through the class declaration. Here the compiler picks each slot
// from the order of the virtual methods, so moving a method in the class makes this log differ
// from the raw one.
void CallPlugDeclared(TBrivoPlug* P)
{
    int32_t Length = 80, Length2 = 130, Msg = 160;
    P->Dispatcher(10, 11, 12);
    P->Idle_Public();
    P->SaveRestoreState(Fake<IStream>(30), 1);
    P->GetName(40, 41, 42, Fake<char>(43));
    P->ProcessEvent(50, 51, 52);
    P->ProcessParam(60, 61, 62);
    P->Eff_Render(Fake<float>(70), Fake<float>(71), 72);
    P->Gen_Render(Fake<float>(81), Length);
    P->TriggerVoice(Fake<TVoiceParams>(90), 91);
    P->Voice_Release(100);
    P->Voice_Kill(110);
    P->Voice_ProcessEvent(120, 121, 122, 123);
    P->Voice_Render(131, Fake<float>(132), Length2);
    P->NewTick();
    P->MIDITick();
    P->MIDIIn(Msg);
    P->MsgIn(170);
    P->OutputVoice_ProcessEvent(180, 181, 182, 183);
    P->OutputVoice_Kill(190);
    P->DestroyObject();
}

// Copies the entries out, so the result outlives a reset of Count or the unloading of the library
// that holds the log.
std::vector<TRecordedCall> Calls(const TCallLog& Log) { return {Log.Calls, Log.Calls + Log.Count}; }

std::vector<int32_t> Slots(const std::vector<TRecordedCall>& Calls)
{
    std::vector<int32_t> Result;
    for (const auto& C : Calls)
        Result.push_back(C.Slot);
    return Result;
}

// What a fresh recorder logs while Caller calls it (Caller ends by destroying it).
std::vector<TRecordedCall> RecorderCalls(void (*Caller)(TBrivoPlug*))
{
    TBrivoHost Host;
    TUseHost Use(&Host);
    intptr_t Library = 0;
    TBrivoPlug* Plug = LoadBrivoPlugLibrary(RecorderFile, Library, 1);
    EXPECT_NE(Plug, nullptr);
    if (!Plug)
        return {};
    TCallLog& Log = RecorderLog(Library);
    // Drops whatever was logged during loading, so that the result begins with the caller's first
    // call.
    Log.Count = 0;
    Caller(Plug);
    // Has to come before the library is freed, since Log refers to the recorder's own storage.
    std::vector<TRecordedCall> Result = Calls(Log);
    FreeBrivoPlugLibrary(Library);
    return Result;
}

} // namespace

TEST(BrivoPlugIntf, PluginSlotsMatchTheDeclarations)
{
    const auto RawCalls = RecorderCalls(CallPlugRaw);
    const auto DeclaredCalls = RecorderCalls(CallPlugDeclared);

    std::vector<int32_t> Expected;
    // The order in which both callers work: slots 1 upwards, then slot 0 for the destruction.
    for (int32_t Slot = 1; Slot < BrivoPlugSlotCount; ++Slot)
        Expected.push_back(Slot);
    Expected.push_back(0);
    EXPECT_EQ(Slots(RawCalls), Expected);
    EXPECT_EQ(RawCalls, DeclaredCalls);
    // Slot 13's reference argument arrives as its value, not as the address.
    ASSERT_EQ(RawCalls.size(), Expected.size());
    // Index 12 is slot 13 because the list starts at slot 1. Its third argument is Length2, which
    // holds 130.
    EXPECT_EQ(RawCalls[12].Args[2], 130);
}

TEST(BrivoPlugIntf, PluginCallsHostSlotsAsDeclared)
{
    TRecordingHost Host;
    TUseHost Use(&Host);
    TLoadedPlug P(RecorderFile, 0x5E);
    ASSERT_NE(P.Plug, nullptr) << P.Error;

    // The roles are reversed here: the dispatcher code tells the recorder to call the host's slots
    // by number, and the second code makes it call them through the declared class. The host keeps
    // the log this time, so it needs no copy before an unload, only a reset between the two
    // rounds.
    P.Plug->Dispatcher(RecorderCallHostRaw, 0, 0);
    const auto RawCalls = Calls(Host.Log);
    Host.Log.Count = 0;
    P.Plug->Dispatcher(RecorderCallHostDeclared, 0, 0);
    const auto DeclaredCalls = Calls(Host.Log);

    std::vector<int32_t> Expected;
    // Host slots are called from 0 upwards with no destroying call at the end, so an index into
    // RawCalls equals the slot number.
    for (int32_t Slot = 0; Slot < BrivoPlugHostSlotCount; ++Slot)
        Expected.push_back(Slot);
    EXPECT_EQ(Slots(RawCalls), Expected);
    EXPECT_EQ(RawCalls, DeclaredCalls);
    ASSERT_EQ(RawCalls.size(), Expected.size());
    EXPECT_EQ(RawCalls[0].Args[0], 0x5E); // the plugin's host tag comes back as Sender
    EXPECT_EQ(RawCalls[3].Args[0], 1.5);  // float references arrive as their values
    EXPECT_EQ(RawCalls[24].Args[6], 2.0); // the seventh argument, a float, is in place
}
