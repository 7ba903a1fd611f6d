#pragma once
// A lock-free ring of fixed-size blocks in memory two processes share. Layout, little-endian and
// without padding: ReadEnd, ReadStart, WriteEnd, WriteStart (int32 each), then BlockCount blocks
// of ID, Next, ReadDone, WriteDone (int32 each), Size (int64) and the payload; the stride is the
// payload + 24. Writers claim blocks, readers claim the ones published in ring order; one block
// always stays free. The low 16 bits of ReadStart and WriteStart are the index and the bits
// above count claims, so that a claim decided on a ring that came full circle in between fails.
//
// The other side is not trusted: an index outside the ring, a chain that is not the one set up,
// or a Size beyond the payload marks the ring broken, which terminates it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/NamedEvents.h"

class TLFSharedRingBuffer {
public:
    static constexpr int64_t HeaderSize = 16;
    static constexpr int64_t BlockHeaderSize = 24;
    static constexpr uint32_t MaxBlockCount = 0xFFFF;

    // Chains the blocks and clears the four indices (every process that opens the ring does, before
    // any traffic). SetBlockSize is the stride: a multiple of 4 of at least 24. Null when the
    // geometry is unusable or an event cannot be had.
    static std::unique_ptr<TLFSharedRingBuffer> Create(uint8_t* SetMemory, int64_t SetBlockSize, uint32_t SetBlockCount,
                                                       const std::string& AvailableEventName,
                                                       const std::string& SignalEventName);
    TLFSharedRingBuffer(const TLFSharedRingBuffer&) = delete;
    TLFSharedRingBuffer& operator=(const TLFSharedRingBuffer&) = delete;

    // A block to fill, or null at a time-out (per wait), on Terminate, or on a broken ring.
    uint8_t* GetWriteBlock(uint32_t Timeout);
    // A published block to read, or null at a time-out, on Terminate or StopWaiting, or on a
    // broken ring.
    uint8_t* GetReadBlock(uint32_t Timeout);
    void ReleaseWriteBlock(uint8_t* Block);
    void ReleaseReadBlock(uint8_t* Block);
    void Terminate();
    void StopWaiting();
    // False, and the ring broken, when the indices or the chain are not those of a ring.
    bool VerifyIntegrity();

    int64_t PayloadSize() const { return FBlockSize - BlockHeaderSize; }
    static uint8_t* BlockData(uint8_t* Block) { return Block + BlockHeaderSize; }
    // The block's message size; -1, and the ring broken, when it is not within the payload.
    int64_t MessageSize(uint8_t* Block);
    static void SetMessageSize(uint8_t* Block, int64_t Size);
    bool Broken() const { return FBroken.load(std::memory_order_acquire); }

private:
    TLFSharedRingBuffer(uint8_t* SetMemory, int64_t SetBlockSize, uint32_t SetBlockCount);
    std::atomic_ref<int32_t> Field(uint8_t* At, int Offset) const;
    std::atomic_ref<int32_t> Index(int Offset) const { return Field(FMemory, Offset); }
    // Block Raw (an index field's value); null, and the ring broken, when it lies outside the
    // ring or its ID and Next are not the chain's.
    uint8_t* CheckedBlock(int32_t Raw);
    bool ValidEndIndex(int32_t Raw);
    void Break();
    template <int DoneOffset, int EndOffset>
    void Retire(uint8_t* Block, TNamedEvent& Event);

    uint8_t* FMemory;
    int64_t FBlockSize;
    uint32_t FBlockCount;
    uint8_t* FBlocksPtr;
    std::unique_ptr<TNamedEvent> FSignalEvent;
    std::unique_ptr<TNamedEvent> FAvailableEvent;
    TLocalEvent FReaderTerminatedEvent{true};
    TLocalEvent FWriterTerminatedEvent{true};
    TLocalEvent FReaderStopWaitingEvent{false};
    TLocalEvent FWriterStopWaitingEvent{false};
    std::unique_ptr<TEventSet> FReadEvents;
    std::unique_ptr<TEventSet> FWriteEvents;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FBroken{false};
};
