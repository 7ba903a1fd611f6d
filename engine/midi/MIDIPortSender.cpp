/*
 * Push copies a message into the queue and wakes the worker, which runs Send to pass everything
 * queued to SendMIDIToPort.
 */
#include "engine/midi/MIDIPortSender.h"

#include <cstring>

#include "Units/base/VistaUtil.h"

TMIDIPortSender::TMIDIPortSender(TRWLockRecord& OutLock, const TMIDIOutList& Outputs)
    : FOutLock(OutLock), FOutputs(Outputs), FWorker([this] { Send(); })
{
}

TMIDIPortSender::~TMIDIPortSender() = default;

bool TMIDIPortSender::Push(uint32_t Msg) noexcept
{
    if (!FQueue.Push(&Msg, sizeof Msg)) {
        FDropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    FWorker.Wake();
    return true;
}

void TMIDIPortSender::Send()
{
    // Held over the whole drain, because every record walks the output list.
    LockBeginRead(FOutLock);
    FQueue.Drain([this](const uint8_t* Record, size_t) {
        uint32_t Msg;
        std::memcpy(&Msg, Record, sizeof Msg);
        SendMIDIToPort(FOutputs, Msg);
        return true;
    });
    LockEndRead(FOutLock);
}
