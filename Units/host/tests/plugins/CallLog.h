#pragma once
// The calls a recording object received: slot index and arguments, in order. Pointers are kept
// as their address, values behind reference parameters as the value.
#include <atomic>
#include <cstdint>
#include <initializer_list>

struct TRecordedCall {
    int32_t Slot = -1;
    int32_t ArgCount = 0;
    double Args[8] = {};
    bool operator==(const TRecordedCall&) const = default;
};

struct TCallLog {
    std::atomic<int32_t> Count = 0;
    TRecordedCall Calls[256];

    // Fixed storage: a recorder may be called on the audio thread. The host may call it on
    // another thread at the same time (a dispatcher call while rendering), so each call
    // takes its own entry.
    void Add(int32_t Slot, std::initializer_list<double> Args)
    {
        int32_t Index = Count.load();
        do {
            if (Index == int32_t(sizeof(Calls) / sizeof(Calls[0])))
                return;
        } while (!Count.compare_exchange_weak(Index, Index + 1));
        TRecordedCall& Call = Calls[Index];
        Call.Slot = Slot;
        Call.ArgCount = int32_t(Args.size());
        int32_t I = 0;
        for (double A : Args)
            Call.Args[I++] = A;
    }
};

inline double PtrArg(const void* P) { return double(reinterpret_cast<uintptr_t>(P)); }

// The recorder plugin's extra export.
using TGetCallLog = TCallLog* (*)();
constexpr const char* GetCallLogName = "GetCallLog";

// Recorder Dispatcher IDs: call every host slot once with fixed arguments, through the raw
// vtable or through the class declarations.
constexpr intptr_t RecorderCallHostRaw = 1000;
constexpr intptr_t RecorderCallHostDeclared = 1001;

// One host call a test asks the recorder to make through the raw vtable: Slot, the integer and
// pointer arguments in I and the Single ones in F, in the slot's order (the recorder passes its
// own HostTag where the slot takes Sender, except the voice slots 4 to 6, whose Sender is
// I[0]); the answer comes back in Result (DResult for a Double).
struct TRecorderHostCall {
    int32_t Slot = -1;
    intptr_t I[5] = {};
    float F[3] = {};
    intptr_t Result = 0;
    double DResult = 0;
};

// Recorder Dispatcher IDs: Value a TRecorderHostCall made at once; or Value an array of Index
// calls made once, inside the recorder's next render call of any kind (Eff_Render, Gen_Render,
// Voice_Render), after which the recorder's RenderCallsDone export answers true.
constexpr intptr_t RecorderCallHostSlot = 1002;
constexpr intptr_t RecorderCallHostOnRender = 1003;
// Index 1: every recorder consumes the MIDI it is offered in MIDIIn; 0: it only logs it.
constexpr intptr_t RecorderConsumeMIDI = 1004;
using TRenderCallsDone = bool (*)();
constexpr const char* RenderCallsDoneName = "RenderCallsDone";
