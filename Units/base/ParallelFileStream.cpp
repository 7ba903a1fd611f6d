/*
 * Collects stream writes in memory blocks and lets one shared thread put them on disk. Write
 * copies bytes into TempBuffer, full blocks queue in FFilled, and Flush swaps that queue into
 * FWriting, writes it and returns the blocks to FReady for reuse. The thread starts with the first
 * registered stream and is joined when the last one leaves. ListLock is held through whole
 * flushes, disk writes included, while BufferLock covers only short memory work, so a Write can go
 * on during a flush. Read, Seek, SetSize and Close flush on the caller's thread before they touch
 * the file.
 */
#include "Units/base/ParallelFileStream.h"

#include "Units/base/QuickLFLists.h"
#include "Units/base/QuickLists.h"
#include "platform/dsp_ipp/ipps.h"
#include "platform/win/CodePage.h"
#include "platform/win/LightSync.h"
#include "platform/win/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

struct TStreamThread {
    TQuickList StreamList;
    TLightEvent Wake;
    std::atomic<bool> Terminated{false};
    uint32_t Serial = 0;
    std::thread Thread;
};

// Lock order: the list lock, then the buffer lock.
std::mutex ListLock;               // the writer thread's list and every flush to disk
TStreamThread* Running = nullptr;  // guarded by ListLock
uint32_t LastSerial = 0;
TWritersLock BufferLock;           // the buffers of all streams, held for a copy or a swap
// The running thread's wake-up, for writers that must not take ListLock; cleared before the
// thread goes.
std::atomic<TLightEvent*> WriterWake{nullptr};

void StreamThreadBody(TStreamThread* Self)
{
    SetThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
    while (!Self->Terminated.load(std::memory_order_acquire)) {
        Self->Wake.WaitFor(ParallelFlushIntervalMs);
        // Held for the whole round, disk writes included, so a stream that opens, seeks or closes
        // meanwhile waits, and none can leave the list during the loop.
        std::lock_guard<std::mutex> Guard(ListLock);
        for (int32_t I = 0; I < Self->StreamList.Count(); ++I)
            static_cast<TParallelFileStream*>(Self->StreamList[I])->Flush();
    }
}

std::u16string WriteFailure(const std::u16string& FileName, int Error)
{
    return Utf8ToUtf16("Cannot write to file \"" + Utf16ToUtf8(FileName) + "\". " + std::strerror(Error));
}

} // namespace

TParallelFileStream::TParallelFileStream(const std::u16string& AFileName, uint16_t Mode)
    : TFileStream(AFileName, Mode)
{
    std::lock_guard<std::mutex> Guard(ListLock);
    // Also true after the last stream has left: a later one starts a fresh thread with the next
    // serial number.
    if (!Running) {
        Running = new TStreamThread();
        Running->Serial = ++LastSerial;
        Running->Thread = std::thread(StreamThreadBody, Running);
        WriterWake.store(&Running->Wake, std::memory_order_release);
    }
    Running->StreamList.AddUnique(this);
    FRegistered = true;
}

TParallelFileStream::~TParallelFileStream()
{
    if (FHandle >= 0) {
        Unregister();
        std::lock_guard<std::mutex> Guard(ListLock);
        Flush();
    }
    FreeBlocks();
}

// Frees filled blocks without writing them, so pending bytes must be flushed beforehand. Takes no
// lock itself.
void TParallelFileStream::FreeBlocks()
{
    std::free(TempBuffer);
    TempBuffer = nullptr;
    for (uint8_t* Block : FReady)
        std::free(Block);
    FReady.clear();
    for (const std::vector<TBlock>* Queue : {&FFilled, &FWriting})
        for (const TBlock& Block : *Queue)
            std::free(Block.Data);
    FFilled.clear();
    FWriting.clear();
}

// A second call finds FRegistered false and does nothing, so the destructor may follow
// StopBuffering.
void TParallelFileStream::Unregister()
{
    TStreamThread* Stopping = nullptr;
    {
        std::lock_guard<std::mutex> Guard(ListLock);
        if (!FRegistered || !Running)
            return;
        FRegistered = false;
        Running->StreamList.Remove(this);
        if (Running->StreamList.Count() == 0) {
            WriterWake.store(nullptr, std::memory_order_release);
            Stopping = Running;
            Running = nullptr;
        }
    }
    // Joined only after ListLock is released: the thread takes that lock in each round, so a join
    // under it would never end. Running is already null here, so a stream opened meanwhile gets a
    // thread of its own.
    if (Stopping) {
        Stopping->Terminated.store(true, std::memory_order_release);
        Stopping->Wake.Set();
        Stopping->Thread.join();
        delete Stopping;
    }
}

// A gap left by lost writes starts a block of its own, so it lands before what comes next.
bool TParallelFileStream::HasRoomLocked(int64_t Count) const
{
    // With blocks of 100 bytes, two of them ready and 30 bytes in the current one, Room is 200 +
    // 70 = 270. With a pending gap it is 200, as Write then queues the current block early.
    int64_t Room = int64_t(FReady.size()) * TempBufferLength;
    if (TempBuffer && !(FPendingGap > 0 && TempBufferPos > 0))
        Room += TempBufferLength - TempBufferPos;
    return Room >= Count;
}

void TParallelFileStream::QueueCurrentLocked()
{
    if (!TempBuffer || (TempBufferPos == 0 && FGapBefore == 0))
        return;
    FFilled.push_back({TempBuffer, TempBufferPos, FGapBefore});
    TempBuffer = nullptr;
    TempBufferPos = 0;
    FGapBefore = 0;
}

void TParallelFileStream::TakeReadyLocked()
{
    if (TempBuffer)
        return;
    // FReady must not be empty here; Write makes sure of that with HasRoomLocked before it starts
    // to copy.
    TempBuffer = FReady.back();
    FReady.pop_back();
}

// Bytes are taken whole or lost whole, and Count is returned in both cases, so a caller learns of
// a loss only through LostBytes.
int32_t TParallelFileStream::Write(const void* Buffer, int32_t Count)
{
    if (FDirect)
        return THandleStream::Write(Buffer, Count);
    if (Count <= 0)
        return Count < 0 ? 0 : Count;
    BufferLock.Enter();
    while (!FFixedBuffer && !HasRoomLocked(Count)) {
        // malloc runs outside the lock that all streams share, so a slow allocation holds up no
        // other writer; the room is checked again after each block.
        BufferLock.Leave();
        auto* Block = static_cast<uint8_t*>(std::malloc(size_t(TempBufferLength)));
        BufferLock.Enter();
        if (!Block)
            break;
        FReady.push_back(Block);
    }
    if (!HasRoomLocked(Count)) {
        // Losses add up until a write fits: 1000 and then 500 lost bytes become 1500 zeros before
        // the next block. A gap that no fitting write follows never reaches the file.
        FPendingGap += Count;
        FLostBytes.fetch_add(Count, std::memory_order_relaxed);
        BufferLock.Leave();
        return Count;
    }
    if (FPendingGap > 0) {
        // A block's zeros go in front of its data, so a block that already holds bytes has to
        // leave first.
        if (TempBufferPos > 0)
            QueueCurrentLocked();
        TakeReadyLocked();
        FGapBefore += FPendingGap;
        FPendingGap = 0;
    }
    const auto* From = static_cast<const uint8_t*>(Buffer);
    for (int32_t Left = Count; Left > 0;) {
        // A write may span blocks: with 536 bytes free in the current block, 1000 bytes split into
        // 536 and 464.
        if (TempBufferPos == TempBufferLength)
            QueueCurrentLocked();
        TakeReadyLocked();
        const int32_t N = std::min(Left, TempBufferLength - TempBufferPos);
        ippsCopy_8u(From, TempBuffer + TempBufferPos, N);
        TempBufferPos += N;
        From += N;
        Left -= N;
    }
    BufferLock.Leave();
    return Count;
}

void TParallelFileStream::WaitForRoom(int32_t Bytes)
{
    for (;;) {
        BufferLock.Enter();
        // A write larger than all blocks could never fit: it is counted as lost instead.
        const bool Fits = FDirect || !FFixedBuffer || Bytes > FCapacity || HasRoomLocked(Bytes);
        BufferLock.Leave();
        if (Fits)
            return;
        // Registered streams keep the thread alive, so the event outlives this wait.
        if (TLightEvent* Wake = WriterWake.load(std::memory_order_acquire))
            Wake->Set();
        // One block handed back may not be enough, so the loop tests the room again after each
        // wake.
        FRoomMade.Wait();
    }
}

void TParallelFileStream::ReserveBuffer(int32_t BlockBytes, int64_t MaxBytes)
{
    // One block more than MaxBytes needs: a flush takes the block being filled before it is full.
    const int64_t Count = std::max<int64_t>((MaxBytes + BlockBytes - 1) / BlockBytes, 1) + 1;
    // All blocks are obtained before any lock or change, so a failed allocation leaves the stream
    // as it was.
    std::vector<uint8_t*> Blocks;
    Blocks.reserve(size_t(Count));
    for (int64_t I = 0; I < Count; ++I) {
        Blocks.push_back(static_cast<uint8_t*>(std::malloc(size_t(BlockBytes))));
        if (!Blocks.back()) {
            for (uint8_t* Block : Blocks)
                std::free(Block);
            throw std::bad_alloc();
        }
    }
    std::lock_guard<std::mutex> Guard(ListLock);  // no flush takes the blocks meanwhile
    FreeBlocks();
    // No more than Count blocks exist, so with this capacity in both queues, which Flush swaps,
    // push_back never allocates. FReady gets the same capacity from Blocks.
    FFilled.reserve(size_t(Count));
    FWriting.reserve(size_t(Count));
    BufferLock.Enter();
    FReady.swap(Blocks);
    TempBufferLength = BlockBytes;
    // For 100000 bytes in blocks of 65536, Count is 2 + 1 = 3 and FCapacity is 131072; the spare
    // block is left out.
    FCapacity = (Count - 1) * BlockBytes;
    FFixedBuffer = true;
    BufferLock.Leave();
}

// Takes the pending blocks under the buffer lock and writes them outside it, handing each back
// as soon as it is on disk; once a write has failed the rest is dropped, as it would land at the
// wrong place in the file.
void TParallelFileStream::Flush()
{
    BufferLock.Enter();
    QueueCurrentLocked();
    // FWriting is empty at this point, so the swap leaves FFilled empty for new writes, and both
    // vectors keep their capacity.
    FWriting.swap(FFilled);
    BufferLock.Leave();
    for (const TBlock& Block : FWriting) {
        WriteBlock(Block);
        BufferLock.Enter();
        // The block goes back even when its write failed or was dropped, or a waiting writer might
        // never find room.
        FReady.push_back(Block.Data);
        BufferLock.Leave();
        FRoomMade.Set();
    }
    FWriting.clear();
}

void TParallelFileStream::WriteBlock(const TBlock& Block)
{
    if (FHandle < 0)
        return;
    if (!FFirstFailure.empty()) {
        FFailure = FFirstFailure;  // more bytes lost: reported again
        return;
    }
    static const uint8_t Zeros[65536] = {};
    // A gap of 150000 bytes goes out as 65536, 65536 and 18928 zeros. If one of these writes
    // fails, the block's data is skipped too.
    for (int64_t Left = Block.GapBefore; Left > 0; Left -= int64_t(sizeof Zeros))
        if (!WriteToDisk(Zeros, std::min<int64_t>(Left, sizeof Zeros)))
            return;
    WriteToDisk(Block.Data, Block.Count);
}

bool TParallelFileStream::WriteToDisk(const uint8_t* Data, int64_t Count)
{
    while (Count > 0) {
        if (ParallelFileStreamDiskHook)
            ParallelFileStreamDiskHook();
        // Cleared so that a zero-byte result without an error is not reported with a stale code;
        // EIO stands in for it.
        errno = 0;
        // May write fewer bytes than asked, so the loop goes on with the rest.
        const int32_t Written = THandleStream::Write(Data, int32_t(std::min<int64_t>(Count, INT32_MAX)));
        if (Written <= 0) {
            FFailure = FFirstFailure = WriteFailure(FileName(), errno == 0 ? EIO : errno);
            return false;
        }
        Data += Written;
        Count -= Written;
    }
    return true;
}

void TParallelFileStream::FlushNow()
{
    std::lock_guard<std::mutex> Guard(ListLock);
    Flush();
}

void TParallelFileStream::ReportFailure()
{
    std::u16string Failure;
    {
        std::lock_guard<std::mutex> Guard(ListLock);
        // Taking the text out makes a failure report once; a block dropped later sets FFailure
        // again from FFirstFailure.
        Failure.swap(FFailure);
    }
    if (!Failure.empty())
        throw EWriteError(Failure);
}

std::u16string TParallelFileStream::StopBuffering()
{
    Unregister();
    FlushNow();
    // Set only after the flush, so direct writes land behind the buffered ones. Write reads the
    // flag without a lock, hence the rule that no other thread writes now.
    FDirect = true;
    std::lock_guard<std::mutex> Guard(ListLock);
    std::u16string Failure;
    Failure.swap(FFailure);
    return Failure;
}

int32_t TParallelFileStream::Read(void* Buffer, int32_t Count)
{
    FlushNow();
    ReportFailure();
    return TFileStream::Read(Buffer, Count);
}

int64_t TParallelFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    FlushNow();
    ReportFailure();
    return TFileStream::Seek(Offset, Origin);
}

void TParallelFileStream::SetSize(int64_t NewSize)
{
    FlushNow();
    ReportFailure();
    TFileStream::SetSize(NewSize);
}

void TParallelFileStream::Close()
{
    if (FHandle < 0)
        return;
    Unregister();
    FlushNow();
    ::close(FHandle);
    // The handle is gone before a failure is raised, so the file is closed even when Close throws,
    // and the destructor has nothing left to flush.
    FHandle = -1;
    ReportFailure();
}

void (*ParallelFileStreamDiskHook)() = nullptr;

uint32_t ParallelFileStreamThreadSerial()
{
    std::lock_guard<std::mutex> Guard(ListLock);
    return Running ? Running->Serial : 0;
}
