#pragma once
// A file stream whose writes return at once: the bytes go into the stream's memory blocks and
// one shared background thread moves the blocks of all open streams to disk every 200 ms. The
// direct-to-disk recorder writes each track through one, so the audio thread never waits for
// the disk.
//
// A stream with reserved blocks never allocates on a write. While the disk falls behind, writes
// fill further blocks up to the reserve; a write that finds no room is lost whole and counted
// (LostBytes), and once writes fit again the file gets as many zero bytes in its place, so that
// what follows stays where it belongs in time.
//
// A write that fails on disk is not lost silently: the first failure is kept, later bytes are
// dropped (the file is already incomplete), and the failure is raised as EWriteError by the
// next Read, Seek, SetSize or Close.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/win/LightSync.h"

// How often the writer thread empties the buffers, and the slack each buffer has beyond the
// bytes written between two rounds.
inline constexpr uint32_t ParallelFlushIntervalMs = 200;
inline constexpr int32_t ParallelBufferSlack = 65536;

class TParallelFileStream : public TFileStream {
public:
    TParallelFileStream(const std::u16string& AFileName, uint16_t Mode);
    // Closes without reporting; owners that must know whether every byte arrived call Close.
    ~TParallelFileStream() override;

    // Buffers the bytes; allocates only in a stream without reserved blocks.
    int32_t Write(const void* Buffer, int32_t Count) override;
    // Gives the stream blocks of BlockBytes that hold at least MaxBytes of writes the disk has
    // not taken yet, and fixes them: from now on no write allocates. Before the first write.
    void ReserveBuffer(int32_t BlockBytes, int64_t MaxBytes);
    // Bytes of writes that found no room in the reserved blocks; any thread.
    int64_t LostBytes() const { return FLostBytes.load(std::memory_order_relaxed); }
    // For a writer that may wait (an offline render, faster than real time): blocks until the
    // reserved blocks have room for Bytes more, waking the writer thread, and wakes as soon as a
    // block is on disk. Allocates nothing and takes no mutex, so it may run where the audio
    // thread's rules are checked.
    void WaitForRoom(int32_t Bytes);
    // Writes the pending bytes and ends the buffering: later calls go straight to the file, so
    // that a writer can still finish a file whose buffered writes failed. Returns the first
    // failure (empty when none) instead of raising it. Only while no other thread writes.
    std::u16string StopBuffering();
    // These write the pending bytes first, so positions and sizes include them.
    int32_t Read(void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    // Writes the pending bytes, closes the file and reports a failure; further use is an error.
    void Close();

    // Called by the writer thread, and with the writer thread's list lock held.
    void Flush();

private:
    // A block of pending bytes, after GapBefore zero bytes that stand for lost writes.
    struct TBlock {
        uint8_t* Data = nullptr;
        int32_t Count = 0;
        int64_t GapBefore = 0;
    };

    bool HasRoomLocked(int64_t Count) const;
    void QueueCurrentLocked();
    void TakeReadyLocked();
    void WriteBlock(const TBlock& Block);
    bool WriteToDisk(const uint8_t* Data, int64_t Count);
    void FlushNow();
    void ReportFailure();
    void Unregister();
    void FreeBlocks();

    // Guarded by the lock that all streams' buffers share. The block being filled: TempBuffer
    // (nil when none), TempBufferPos bytes in it, after FGapBefore zero bytes.
    uint8_t* TempBuffer = nullptr;
    int32_t TempBufferPos = 0;
    int32_t TempBufferLength = ParallelBufferSlack;  // the size of every block
    int64_t FGapBefore = 0;
    std::vector<TBlock> FFilled;     // waiting for the writer thread, in order
    std::vector<uint8_t*> FReady;    // empty blocks
    int64_t FPendingGap = 0;         // lost bytes not yet placed before a block
    bool FFixedBuffer = false;
    // Touched only by flushes.
    std::vector<TBlock> FWriting;
    std::u16string FFailure;               // not yet reported; guarded by the list lock
    std::u16string FFirstFailure;          // kept once a write was lost; guarded by the list lock
    std::atomic<int64_t> FLostBytes{0};
    int64_t FCapacity = 0;                 // bytes the reserved blocks surely hold
    TLightEvent FRoomMade;                 // a flush handed a block back
    bool FDirect = false;
    bool FRegistered = false;
};

// The serial number of the running writer thread (each new one gets the next), 0 when none.
uint32_t ParallelFileStreamThreadSerial();

// Called by the writer thread before each write to disk; tests slow the disk down with it.
extern void (*ParallelFileStreamDiskHook)();
