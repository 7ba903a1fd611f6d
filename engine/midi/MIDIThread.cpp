/*
 * Runs the given body on a thread that lives exactly as long as the object, with its priority
 * raised first and any task registration given back afterwards.
 */
#include "engine/midi/MIDIThread.h"

#include "Units/base/SysTools.h"
#include "platform/win/Avrt.h"
#include "platform/win/ThreadPriority.h"

TMIDIThread::TMIDIThread(TBody Body) : FBody(std::move(Body)), FThread([this] { Execute(); }) {}

TMIDIThread::~TMIDIThread()
{
    // The flag is only a request: the join lasts until the body notices it and returns.
    FTerminated.store(true);
    FThread.join();
}

void TMIDIThread::Execute()
{
    ResetFPU();
    ResetMXCSR();
    SetThreadPriority(ThreadPriorityLevel(TThreadPriority::tpHigher));
    DWORD TaskIndex = 0;
    AvrtHandle = avrt::AvSetMmThreadCharacteristicsA("Pro Audio", &TaskIndex);
    if (AvrtHandle)
        avrt::AvSetMmThreadPriority(AvrtHandle, AVRT_PRIORITY_HIGH);
    FRealTime.store(AvrtHandle != nullptr);
    FBody(FTerminated);
    if (AvrtHandle)
        avrt::AvRevertMmThreadCharacteristics(AvrtHandle);
    AvrtHandle = nullptr;
}
