/*
 * Starts and stops the shares of a bridge, each kind with its own kernel objects and threads. A
 * message share has a pipe for each direction, a reader thread, a processing thread and a pool of
 * messages that RequestMessage draws from and ReleaseMessage refills. The ping share swaps in
 * single-message pipes and a ping thread through the Create methods, and a data share is just
 * named memory.
 */
#include "Units/host/BridgeShares.h"

#include <chrono>
#include <thread>

#include "Units/host/Bridge.h"
#include "Units/host/BridgeThreads.h"

// Ignored once the share has started or when it cannot be resized, so a new size has to be set
// between Stop and Start.
void TBridgeShare::SetNewSize(int64_t Value)
{
    if (!IsStarted && CanResize())
        Info.BlockSize = Value;
}

// Both processes build the same name from address and index: share 5 gives the address followed by
// "_5_data" for the suffix "data".
std::string TBridgeShare::ObjectName(const char* Suffix) const
{
    return Owner->Address() + "_" + std::to_string(Index) + "_" + Suffix;
}

TBridgeMessageShare::~TBridgeMessageShare()
{
    // The threads must end before the pool is freed, since they may still be using its messages.
    Stop();
    FreePool();
}

bool TBridgeMessageShare::Start()
{
    TBridgeShare::Start();
    Reader = CreateReaderPipe();
    Writer = CreateWriterPipe();
    ReaderThread = CreateReaderThread();
    ProcessingThread = CreateProcessingThread();
    // The server reads what the client writes to "reader", and the other way round.
    const std::string ReaderName = ObjectName(IsClient ? "writer" : "reader");
    const std::string WriterName = ObjectName(IsClient ? "reader" : "writer");
    const bool Opened = Reader->Open(ReaderName, BlockSize(), BlockCount()) &&
                        Writer->Open(WriterName, BlockSize(), BlockCount());
    ReaderThread->Start();
    // The cast relies on CreateProcessingThread making this type or null; a share without such a
    // thread skips the wait.
    if (auto* Processing = static_cast<TBridgeProcessingThread*>(ProcessingThread.get())) {
        Processing->Start();
        // Its entry must exist before the reader routes anything to it.
        while (!Processing->Ready())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return Opened;
}

void TBridgeMessageShare::Stop()
{
    // Makes a second Stop harmless, as when the destructor follows an explicit one, and ensures
    // that Start has created the pipes used below.
    if (!IsStarted)
        return;
    if (ProcessingThread)
        ProcessingThread->StopNow();
    if (ReaderThread)
        ReaderThread->StopNow();
    // Both threads are stopped by now, so neither can touch a pipe while it closes.
    for (TInterProcessPipe* Pipe : {Reader.get(), Writer.get()}) {
        Pipe->BeforeClose();
        Pipe->Close();
    }
    ProcessingThread.reset();
    ReaderThread.reset();
    Reader.reset();
    Writer.reset();
    TBridgeShare::Stop();
}

void TBridgeMessageShare::ConnectedNow()
{
    if (Reader)
        Reader->AfterConnection();
}

bool TBridgeMessageShare::VerifyIntegrity()
{
    return Reader && Writer && Reader->VerifyBlockIntegrity() && Writer->VerifyBlockIntegrity();
}

// Reuses the message released last and allocates only when the pool is empty, outside the lock.
// Only the header is cleared: the payload of a reused message still holds its old bytes.
TBridgeMessage* TBridgeMessageShare::RequestMessage(bool)
{
    TBridgeMessage* Msg = nullptr;
    {
        std::lock_guard<std::mutex> Held(UnusedMessagesLock);
        if (!UnusedMessages.empty()) {
            Msg = UnusedMessages.back();
            UnusedMessages.pop_back();
        }
    }
    if (!Msg)
        Msg = new TBridgeMessage(this, BlockSize());
    Msg->ClearHeader();
    Msg->RefCount.store(1, std::memory_order_relaxed);
    return Msg;
}

void TBridgeMessageShare::ReleaseMessage(TBridgeMessage* Value)
{
    std::lock_guard<std::mutex> Held(UnusedMessagesLock);
    UnusedMessages.push_back(Value);
}

// Tops the pool up to one message per block of the pipe, so that later requests seldom have to
// allocate.
void TBridgeMessageShare::FillPool()
{
    std::lock_guard<std::mutex> Held(UnusedMessagesLock);
    while (UnusedMessages.size() < BlockCount())
        UnusedMessages.push_back(new TBridgeMessage(this, BlockSize()));
}

// Deletes only what is in the pool. A message still held elsewhere points back at this share, so
// it must be released before the share goes.
void TBridgeMessageShare::FreePool()
{
    std::lock_guard<std::mutex> Held(UnusedMessagesLock);
    for (TBridgeMessage* Msg : UnusedMessages)
        delete Msg;
    UnusedMessages.clear();
}

std::unique_ptr<TInterProcessPipe> TBridgeMessageShare::CreateReaderPipe()
{
    return std::make_unique<TMultiMessageReader>();
}

std::unique_ptr<TInterProcessPipe> TBridgeMessageShare::CreateWriterPipe()
{
    return std::make_unique<TMultiMessageWriter>();
}

std::unique_ptr<TBridgeShareThread> TBridgeMessageShare::CreateReaderThread()
{
    return std::make_unique<TBridgeReaderThread>(this);
}

std::unique_ptr<TBridgeShareThread> TBridgeMessageShare::CreateProcessingThread()
{
    return std::make_unique<TBridgeProcessingThread>(this);
}

std::unique_ptr<TInterProcessPipe> TBridgePingShare::CreateReaderPipe()
{
    return std::make_unique<TSingleMessageReader>(true);
}

std::unique_ptr<TInterProcessPipe> TBridgePingShare::CreateWriterPipe()
{
    return std::make_unique<TSingleMessageWriter>();
}

std::unique_ptr<TBridgeShareThread> TBridgePingShare::CreateReaderThread()
{
    return std::make_unique<TBridgePingThread>(this);
}

// Start and Stop both test for this null, so the ping thread is the share's only one.
std::unique_ptr<TBridgeShareThread> TBridgePingShare::CreateProcessingThread()
{
    return nullptr;
}

bool TBridgeDataShare::Start()
{
    TBridgeShare::Start();
    // The suffix does not depend on the side, unlike the crossed pipe names, so server and client
    // name the same memory.
    Memory.Acquire(ObjectName("data"), Info.BlockSize);
    return true;
}

void TBridgeDataShare::Stop()
{
    Memory.Release();
    TBridgeShare::Stop();
}
