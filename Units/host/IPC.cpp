/*
 * Moves messages between two processes through named shared memory, either as a ring of blocks
 * with several messages in flight or as one buffer guarded by two events. Opening drops what was
 * open before, settles the address, maps the memory and then adds the ring or the events; a
 * failure releases the mapping and empties the address. Both ends must use the same address and
 * sizes, since the object names and the layout follow from them.
 */
#include "Units/host/IPC.h"

#include <algorithm>
#include <cstring>

#include "Units/base/FileFolderTools.h"

bool TSharedMemory::Acquire(const std::string& SetName, int64_t SetSize)
{
    // The earlier mapping goes first, so a failed call leaves the object empty rather than on old
    // memory.
    Release();
    if (SetSize <= 0)
        return false;
    MapFile = TNamedMapping::OpenOrCreate(SetName, uint64_t(SetSize));
    if (!MapFile)
        return false;
    FName = SetName;
    FSize = SetSize;
    FMemory = MapFile->Memory();
    return true;
}

void TSharedMemory::Release()
{
    MapFile.reset();
    FName.clear();
    FSize = 0;
    FMemory = nullptr;
}

void TInterProcessPipe::TakeAddress(const std::string& SetAddress)
{
    if (!SetAddress.empty()) {
        FAddress = SetAddress;
        return;
    }
    const std::u16string Guid = NewGUIDString();
    FAddress.assign(Guid.begin(), Guid.end()); // ASCII
}

bool TMultiMessagePipe::Open(const std::string& SetAddress, int64_t SetBlockSize, uint32_t SetBlockCount)
{
    Close();
    TakeAddress(SetAddress);
    FBlockSize = SetBlockSize + TLFSharedRingBuffer::BlockHeaderSize;
    // The count is tested above zero before it divides, and dividing keeps the check itself from
    // overflowing. A payload of 1000 bytes gives a stride of 1024, so 8 blocks need 8192 bytes
    // plus the ring's header.
    const bool Usable = SetBlockSize >= 0 && SetBlockCount > 0 && SetBlockCount <= TLFSharedRingBuffer::MaxBlockCount &&
                        SetBlockSize <= (INT64_MAX - TLFSharedRingBuffer::HeaderSize) / SetBlockCount -
                                            TLFSharedRingBuffer::BlockHeaderSize;
    if (Usable && Share.Acquire(FAddress + "_memory",
                                TLFSharedRingBuffer::HeaderSize + int64_t(SetBlockCount) * FBlockSize))
        RingBuffer = TLFSharedRingBuffer::Create(Share.Memory(), FBlockSize, SetBlockCount,
                                                 FAddress + "_evt_available", FAddress + "_evt_signal");
    if (!RingBuffer) {
        Share.Release();
        FAddress.clear();
        return false;
    }
    return true;
}

void TMultiMessagePipe::Close()
{
    // The ring points into the shared memory, so it goes before the mapping.
    RingBuffer.reset();
    Share.Release();
}

void TMultiMessagePipe::BeforeClose()
{
    if (RingBuffer)
        RingBuffer->Terminate();
}

void TMultiMessagePipe::AfterConnection()
{
    if (RingBuffer)
        RingBuffer->StopWaiting();
}

bool TMultiMessagePipe::VerifyBlockIntegrity()
{
    return RingBuffer && RingBuffer->VerifyIntegrity();
}

int64_t TMultiMessageReader::Read(void* Buffer, int64_t BufferSize, uint32_t Timeout)
{
    if (!Buffer || !RingBuffer)
        return 0;
    uint8_t* Block = RingBuffer->GetReadBlock(Timeout);
    if (!Block)
        return 0;
    const int64_t Size = RingBuffer->MessageSize(Block);
    // The size was written by the other process; a negative answer means it was out of range and
    // the ring is now broken, so the block is not released.
    if (Size < 0)
        return 0;
    // A longer message is cut and its rest is lost with the release: 100 bytes read into a 64-byte
    // buffer give 64.
    const int64_t N = std::clamp<int64_t>(BufferSize, 0, Size);
    std::memcpy(Buffer, TLFSharedRingBuffer::BlockData(Block), size_t(N));
    RingBuffer->ReleaseReadBlock(Block);
    return N;
}

int64_t TMultiMessageWriter::Write(const void* Buffer, int64_t BufferSize, uint32_t Timeout)
{
    if (!Buffer || BufferSize <= 0 || !RingBuffer)
        return 0;
    uint8_t* Block = RingBuffer->GetWriteBlock(Timeout);
    if (!Block)
        return 0;
    const int64_t N = std::min(BufferSize, RingBuffer->PayloadSize());
    std::memcpy(TLFSharedRingBuffer::BlockData(Block), Buffer, size_t(N));
    // Size and data must both be in place before the release, which lets readers reach the block.
    TLFSharedRingBuffer::SetMessageSize(Block, N);
    RingBuffer->ReleaseWriteBlock(Block);
    return N;
}

TSingleMessagePipe::~TSingleMessagePipe()
{
    // A signal the peer has not taken must not greet the next pipe of this address.
    if (RemoteEvent)
        RemoteEvent->Reset();
    Events.reset();
}

bool TSingleMessagePipe::Open(const std::string& SetAddress, int64_t SetBlockSize, uint32_t)
{
    Close();
    // The event set was built from LocalEvent, so it goes before the event does.
    Events.reset();
    LocalEvent.reset();
    RemoteEvent.reset();
    TakeAddress(SetAddress);
    FBlockSize = SetBlockSize;
    if (Share.Acquire(FAddress + "_memory", SetBlockSize)) {
        // The names swap with the role: a reader waits on "_evt_reader" and signals "_evt_writer",
        // a writer the reverse, so one side's Set wakes the other.
        const std::string Mine = FAddress + (FIsReader ? "_evt_reader" : "_evt_writer");
        const std::string Theirs = FAddress + (FIsReader ? "_evt_writer" : "_evt_reader");
        LocalEvent = TNamedEvent::OpenOrCreate(Mine);
        RemoteEvent = TNamedEvent::OpenOrCreate(Theirs);
    }
    if (!LocalEvent || !RemoteEvent) {
        LocalEvent.reset();
        RemoteEvent.reset();
        Share.Release();
        FAddress.clear();
        return false;
    }
    // LocalEvent comes first, so WAIT_OBJECT_0 means the peer signalled, while CloseEvent gives a
    // different result and ends Read or Write with 0.
    Events.reset(new TEventSet(*LocalEvent, {&CloseEvent}));
    return true;
}

int64_t TSingleMessageWriter::Write(const void* Buffer, int64_t BufferSize, uint32_t Timeout)
{
    if (!Buffer || !Share.Memory() || !Events)
        return 0;
    const int64_t N = std::clamp<int64_t>(BufferSize, 0, FBlockSize);
    std::memcpy(Share.Memory(), Buffer, size_t(N));
    // Set after the copy, so that the reader it wakes finds the whole message.
    RemoteEvent->Set();
    return Events->Wait(Timeout) == WAIT_OBJECT_0 ? N : 0;
}

int64_t TSingleMessageReader::Read(void* Buffer, int64_t BufferSize, uint32_t Timeout)
{
    if (!Buffer || !Share.Memory() || !Events || Events->Wait(Timeout) != WAIT_OBJECT_0)
        return 0;
    const int64_t N = std::clamp<int64_t>(BufferSize, 0, FBlockSize);
    std::memcpy(Buffer, Share.Memory(), size_t(N));
    // Acknowledged only after the copy, because the writer may overwrite the buffer once it is
    // woken.
    if (AutoCallReadFinished)
        RemoteEvent->Set();
    return N;
}

void TSingleMessageReader::ReadFinished()
{
    // With automatic acknowledgement Read has already signalled, and a second signal could pass
    // for the answer to a later message.
    if (!AutoCallReadFinished && RemoteEvent)
        RemoteEvent->Set();
}
