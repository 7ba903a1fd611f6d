/*
 * Runs a lock-free ring of fixed-size blocks in shared memory. A thread claims a block by moving
 * its side's start index with compare-and-swap, fills or reads it, and releases it; the end index
 * then moves over finished blocks in ring order. The write end limits what readers may claim, and
 * the read end limits the writers. Indices taken from shared memory are checked before use, and a
 * bad one marks the ring broken in this process and wakes its waiting threads. A claimed block
 * must be released, or the end index stops there.
 */
#include "Units/host/LFSharedRingBuffer.h"

#include <cstring>

namespace {

// Header fields.
constexpr int ReadEndAt = 0, ReadStartAt = 4, WriteEndAt = 8, WriteStartAt = 12;
// Block fields.
constexpr int IDAt = 0, NextAt = 4, ReadDoneAt = 8, WriteDoneAt = 12, SizeAt = 16;

// A start index holds the block number in its low 16 bits and a claim count in the 15 bits above;
// the sign bit stays clear, so a negative value is invalid.
constexpr int32_t IndexMask = 0xFFFF;
constexpr int32_t ClaimCountMask = 0x7FFF;

// The start index moved on to Next, with one more claim counted.
int32_t Claimed(int32_t Raw, int32_t Next)
{
    // The count makes a compare-and-swap with a stale value fail even when the index has come
    // round to the same block, unless the count has wrapped as well. Block 3 with count 5 is
    // 0x00050003, and moving on to block 4 gives 0x00060004. After 0x7FFF the count returns to 0.
    return Next | ((((Raw >> 16) + 1) & ClaimCountMask) << 16);
}

} // namespace

std::unique_ptr<TLFSharedRingBuffer> TLFSharedRingBuffer::Create(uint8_t* SetMemory, int64_t SetBlockSize,
                                                                 uint32_t SetBlockCount,
                                                                 const std::string& AvailableEventName,
                                                                 const std::string& SignalEventName)
{
    // The stride must be a multiple of 4 because atomic_ref needs aligned int32_t fields in each
    // block. The count is known to be above zero by the time it divides.
    if (!SetMemory || SetBlockSize < BlockHeaderSize || SetBlockSize % 4 != 0 || SetBlockCount == 0 ||
        SetBlockCount > MaxBlockCount || SetBlockSize > (INT64_MAX - HeaderSize) / SetBlockCount)
        return nullptr;
    std::unique_ptr<TLFSharedRingBuffer> Ring(new TLFSharedRingBuffer(SetMemory, SetBlockSize, SetBlockCount));
    Ring->FAvailableEvent = TNamedEvent::OpenOrCreate(AvailableEventName);
    Ring->FSignalEvent = TNamedEvent::OpenOrCreate(SignalEventName);
    if (!Ring->FAvailableEvent || !Ring->FSignalEvent)
        return nullptr;
    // The ring's own event comes first in both sets, so WAIT_OBJECT_0 means news from the other
    // side, + 1 termination and + 2 a call of StopWaiting.
    Ring->FReadEvents.reset(
        new TEventSet(*Ring->FSignalEvent, {&Ring->FReaderTerminatedEvent, &Ring->FReaderStopWaitingEvent}));
    Ring->FWriteEvents.reset(
        new TEventSet(*Ring->FAvailableEvent, {&Ring->FWriterTerminatedEvent, &Ring->FWriterStopWaitingEvent}));
    return Ring;
}

TLFSharedRingBuffer::TLFSharedRingBuffer(uint8_t* SetMemory, int64_t SetBlockSize, uint32_t SetBlockCount)
    : FMemory(SetMemory), FBlockSize(SetBlockSize), FBlockCount(SetBlockCount), FBlocksPtr(SetMemory + HeaderSize)
{
    for (uint32_t I = 0; I < FBlockCount; ++I) {
        uint8_t* Block = FBlocksPtr + int64_t(I) * FBlockSize;
        Field(Block, IDAt).store(int32_t(I), std::memory_order_relaxed);
        // The last block links back to block 0; with 4 blocks the links are 1, 2, 3, 0.
        Field(Block, NextAt).store(I + 1 == FBlockCount ? 0 : int32_t(I + 1), std::memory_order_relaxed);
    }
    for (int At : {ReadEndAt, ReadStartAt, WriteEndAt, WriteStartAt})
        Index(At).store(0, std::memory_order_seq_cst);
}

std::atomic_ref<int32_t> TLFSharedRingBuffer::Field(uint8_t* At, int Offset) const
{
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(At + Offset));
}

void TLFSharedRingBuffer::Break()
{
    FBroken.store(true, std::memory_order_release);
    Terminate();
}

uint8_t* TLFSharedRingBuffer::CheckedBlock(int32_t Raw)
{
    const int32_t I = Raw & IndexMask;
    if (Raw < 0 || uint32_t(I) >= FBlockCount) {
        Break();
        return nullptr;
    }
    uint8_t* Block = FBlocksPtr + int64_t(I) * FBlockSize;
    const int32_t Next = uint32_t(I) + 1 == FBlockCount ? 0 : I + 1;
    // ID and link must still be what the constructor wrote; a difference means something overwrote
    // the block header.
    if (Field(Block, IDAt).load(std::memory_order_relaxed) != I ||
        Field(Block, NextAt).load(std::memory_order_relaxed) != Next) {
        Break();
        return nullptr;
    }
    return Block;
}

bool TLFSharedRingBuffer::ValidEndIndex(int32_t Raw)
{
    // An end index carries no claim count, so the whole word must be a block number.
    if (Raw >= 0 && uint32_t(Raw) < FBlockCount)
        return true;
    Break();
    return false;
}

uint8_t* TLFSharedRingBuffer::GetWriteBlock(uint32_t Timeout)
{
    for (;;) {
        if (Broken())
            return nullptr;
        const int32_t Start = Index(WriteStartAt).load(std::memory_order_seq_cst);
        uint8_t* Block = CheckedBlock(Start);
        const int32_t ReadEnd = Index(ReadEndAt).load(std::memory_order_seq_cst);
        if (!Block || !ValidEndIndex(ReadEnd))
            return nullptr;
        const int32_t Next = Field(Block, NextAt).load(std::memory_order_relaxed);
        // Start equal to the end already means empty, so a full ring has to look different. With 4
        // blocks and the read end at 0, a start of 3 has Next 0 and counts as full, which leaves
        // room for three messages.
        if (Next == ReadEnd) {
            // Full: one block always stays unused.
            const uint32_t Woken = FWriteEvents->Wait(Timeout);
            // A wake by StopWaiting passes this test, so the writer looks at the ring again and,
            // if it is still full, waits with a fresh time-out.
            if (Woken == WAIT_TIMEOUT || Woken == WAIT_OBJECT_0 + 1 || FTerminated.load(std::memory_order_acquire))
                return nullptr;
            continue;
        }
        int32_t Expected = Start;
        // Failure means another writer claimed the block first, so the loop starts over with fresh
        // indices.
        if (Index(WriteStartAt).compare_exchange_strong(Expected, Claimed(Start, Next), std::memory_order_seq_cst))
            return Block;
    }
}

uint8_t* TLFSharedRingBuffer::GetReadBlock(uint32_t Timeout)
{
    for (;;) {
        if (Broken())
            return nullptr;
        const int32_t Start = Index(ReadStartAt).load(std::memory_order_seq_cst);
        uint8_t* Block = CheckedBlock(Start);
        const int32_t WriteEnd = Index(WriteEndAt).load(std::memory_order_seq_cst);
        if (!Block || !ValidEndIndex(WriteEnd))
            return nullptr;
        // Empty when the start has reached the write end; the claim count is masked off because
        // the end index has none.
        if ((Start & IndexMask) == WriteEnd) {
            const uint32_t Woken = FReadEvents->Wait(Timeout);
            // Unlike in GetWriteBlock, a wake by StopWaiting ends the call without a block.
            if (Woken != WAIT_OBJECT_0 || FTerminated.load(std::memory_order_acquire))
                return nullptr;
            continue;
        }
        int32_t Expected = Start;
        const int32_t Next = Field(Block, NextAt).load(std::memory_order_relaxed);
        if (Index(ReadStartAt).compare_exchange_strong(Expected, Claimed(Start, Next), std::memory_order_seq_cst))
            return Block;
    }
}

// Marks Block done, then moves the end index over every done block at it, in ring order, setting
// Event once for each. A flag taken from a block the end index has meanwhile left behind (the
// ring came round) is handed back, for the thread the end index reaches it with.
template <int DoneOffset, int EndOffset>
void TLFSharedRingBuffer::Retire(uint8_t* Block, TNamedEvent& Event)
{
    // Blocks may be released out of order. If 0 and 1 are claimed and 1 is released first, only
    // its flag is set, because the end index still stands at the unfinished 0. Releasing 0 then
    // moves the end over both to 2 and sets the event twice.
    Field(Block, DoneOffset).store(1, std::memory_order_seq_cst);
    for (;;) {
        const int32_t End = Index(EndOffset).load(std::memory_order_seq_cst);
        if (!ValidEndIndex(End))
            return;
        uint8_t* At = CheckedBlock(End);
        if (!At)
            return;
        int32_t Done = 1;
        // Clearing the flag gives one thread the right to move the end index. If the block is
        // unfinished or another thread took the flag, there is nothing left to do here.
        if (!Field(At, DoneOffset).compare_exchange_strong(Done, 0, std::memory_order_seq_cst))
            return;
        int32_t Expected = End;
        if (!Index(EndOffset).compare_exchange_strong(Expected, Field(At, NextAt).load(std::memory_order_relaxed),
                                                      std::memory_order_seq_cst)) {
            Field(At, DoneOffset).store(1, std::memory_order_seq_cst);
            continue;
        }
        Event.Set();
    }
}

void TLFSharedRingBuffer::ReleaseWriteBlock(uint8_t* Block)
{
    Retire<WriteDoneAt, WriteEndAt>(Block, *FSignalEvent);
}

void TLFSharedRingBuffer::ReleaseReadBlock(uint8_t* Block)
{
    Retire<ReadDoneAt, ReadEndAt>(Block, *FAvailableEvent);
}

void TLFSharedRingBuffer::Terminate()
{
    // Set before the events, so a waiter finds the flag whichever event its wait reports.
    FTerminated.store(true, std::memory_order_release);
    FReaderTerminatedEvent.Set();
    FWriterTerminatedEvent.Set();
}

void TLFSharedRingBuffer::StopWaiting()
{
    FReaderStopWaitingEvent.Set();
    FWriterStopWaitingEvent.Set();
}

bool TLFSharedRingBuffer::VerifyIntegrity()
{
    // A plain block number is a valid start index with claim count 0, so CheckedBlock can test
    // each block header.
    for (uint32_t I = 0; I < FBlockCount && !Broken(); ++I)
        CheckedBlock(int32_t(I));
    for (int At : {ReadEndAt, WriteEndAt})
        if (!Broken())
            ValidEndIndex(Index(At).load(std::memory_order_seq_cst));
    // Start indices carry a claim count, which ValidEndIndex would refuse.
    for (int At : {ReadStartAt, WriteStartAt})
        if (!Broken())
            CheckedBlock(Index(At).load(std::memory_order_seq_cst));
    return !Broken();
}

int64_t TLFSharedRingBuffer::MessageSize(uint8_t* Block)
{
    int64_t Size;
    // The size field need not be aligned for int64_t: with a stride of 28, that of block 1 lies 44
    // bytes into the blocks. Hence memcpy instead of a pointer read.
    std::memcpy(&Size, Block + SizeAt, sizeof Size);
    // Without this check a wrong size in shared memory would carry the reader's copy past the
    // block.
    if (Size >= 0 && Size <= PayloadSize())
        return Size;
    Break();
    return -1;
}

void TLFSharedRingBuffer::SetMessageSize(uint8_t* Block, int64_t Size)
{
    std::memcpy(Block + SizeAt, &Size, sizeof Size);
}
