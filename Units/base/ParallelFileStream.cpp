#include "Units/base/ParallelFileStream.h"

#include "Units/base/QuickLFLists.h"
#include "Units/base/QuickLists.h"
#include "platform/dsp_ipp/ipps.h"
#include "platform/win/CodePage.h"
#include "platform/win/LightSync.h"
#include "platform/win/ThreadPriority.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t FlushIntervalMs = 200;
constexpr int32_t BufferSlack = 65536;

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
        Self->Wake.WaitFor(FlushIntervalMs);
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
    std::free(TempBuffer);
    std::free(FSpareBuffer);
}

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
    if (Stopping) {
        Stopping->Terminated.store(true, std::memory_order_release);
        Stopping->Wake.Set();
        Stopping->Thread.join();
        delete Stopping;
    }
}

int32_t TParallelFileStream::Write(const void* Buffer, int32_t Count)
{
    if (FDirect)
        return THandleStream::Write(Buffer, Count);
    if (Count <= 0)
        return Count < 0 ? 0 : Count;
    // Once a write was lost, later bytes would land at the wrong place in the file.
    if (FBufferLost.load(std::memory_order_relaxed))
        return Count;
    BufferLock.Enter();
    if (int64_t(TempBufferPos) + Count > TempBufferLength) {
        int64_t NewLength = int64_t(TempBufferPos) + Count + BufferSlack;
        void* Grown = !FFixedBuffer && NewLength <= INT32_MAX ? std::realloc(TempBuffer, size_t(NewLength)) : nullptr;
        if (!Grown) {
            FBufferLost.store(true, std::memory_order_relaxed);
            BufferLock.Leave();
            return Count;
        }
        TempBuffer = static_cast<uint8_t*>(Grown);
        TempBufferLength = int32_t(NewLength);
    }
    ippsCopy_8u(static_cast<const Ipp8u*>(Buffer), TempBuffer + TempBufferPos, Count);
    TempBufferPos += Count;
    BufferLock.Leave();
    return Count;
}

void TParallelFileStream::WaitForRoom(int32_t Bytes)
{
    for (;;) {
        BufferLock.Enter();
        // A write larger than the whole buffer could never fit: it is reported as lost instead.
        const bool Fits = FDirect || !FFixedBuffer || Bytes > TempBufferLength ||
                          int64_t(TempBufferPos) + Bytes <= TempBufferLength;
        BufferLock.Leave();
        if (Fits || FBufferLost.load(std::memory_order_relaxed))
            return;
        // Registered streams keep the thread alive, so the event outlives this wait.
        if (TLightEvent* Wake = WriterWake.load(std::memory_order_acquire))
            Wake->Set();
        usleep(1000);
    }
}

void TParallelFileStream::ReserveBuffer(int32_t Bytes)
{
    std::lock_guard<std::mutex> Guard(ListLock);  // no flush swaps the buffers meanwhile
    BufferLock.Enter();
    for (auto [Data, Length] : {std::pair{&TempBuffer, &TempBufferLength}, std::pair{&FSpareBuffer, &FSpareLength}}) {
        if (*Length >= Bytes)
            continue;
        void* Grown = std::realloc(*Data, size_t(Bytes));
        if (!Grown) {
            BufferLock.Leave();
            throw std::bad_alloc();
        }
        *Data = static_cast<uint8_t*>(Grown);
        *Length = Bytes;
    }
    FFixedBuffer = true;
    BufferLock.Leave();
}

// Swaps in the spare buffer under the buffer lock, then writes outside it; once a write has
// failed the rest is dropped, as it would land at the wrong place in the file.
void TParallelFileStream::Flush()
{
    BufferLock.Enter();
    std::swap(TempBuffer, FSpareBuffer);
    std::swap(TempBufferLength, FSpareLength);
    int32_t Count = TempBufferPos;
    TempBufferPos = 0;
    const bool Lost = FBufferLost.load(std::memory_order_relaxed);
    BufferLock.Leave();
    if (FHandle < 0)
        return;
    if (!FFirstFailure.empty()) {
        if (Count > 0)
            FFailure = FFirstFailure;  // more bytes lost: reported again
        return;
    }
    const uint8_t* Data = FSpareBuffer;
    while (Count > 0) {
        errno = 0;
        int32_t Written = THandleStream::Write(Data, Count);
        if (Written <= 0) {
            FFailure = FFirstFailure = WriteFailure(FileName(), errno == 0 ? EIO : errno);
            return;
        }
        Data += Written;
        Count -= Written;
    }
    // The bytes buffered before the lost write are on disk; nothing after it will be.
    if (Lost)
        FFailure = FFirstFailure = WriteFailure(FileName(), FFixedBuffer ? ENOBUFS : ENOMEM);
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
        Failure.swap(FFailure);
    }
    if (!Failure.empty())
        throw EWriteError(Failure);
}

std::u16string TParallelFileStream::StopBuffering()
{
    Unregister();
    FlushNow();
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
    FHandle = -1;
    ReportFailure();
}

uint32_t ParallelFileStreamThreadSerial()
{
    std::lock_guard<std::mutex> Guard(ListLock);
    return Running ? Running->Serial : 0;
}
