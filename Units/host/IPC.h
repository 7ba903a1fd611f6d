#pragma once
// Named shared memory and the two one-way message pipes built on it, between two processes of
// this machine. The other end of a pipe is this code in another process, so the object names
// (the pipe address with "_memory", "_evt_signal", "_evt_available", "_evt_reader" or
// "_evt_writer") and the memory layouts are a wire format. Time-outs are milliseconds per wait;
// 0xFFFFFFFF waits without limit. Read and Write answer 0 for no message.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Units/host/LFSharedRingBuffer.h"
#include "platform/win/NamedEvents.h"
#include "platform/win/NamedSharedMemory.h"

// One named mapping: the first process creates it, the others open it.
class TSharedMemory {
public:
    TSharedMemory() = default;
    ~TSharedMemory() { Release(); }
    TSharedMemory(const TSharedMemory&) = delete;
    TSharedMemory& operator=(const TSharedMemory&) = delete;

    bool Acquire(const std::string& SetName, int64_t SetSize);
    void Release(); // safe to call twice

    const std::string& Name() const { return FName; }
    int64_t Size() const { return FSize; }
    uint8_t* Memory() const { return FMemory; }

private:
    std::string FName;
    int64_t FSize = 0;
    uint8_t* FMemory = nullptr;
    std::unique_ptr<TNamedMapping> MapFile;
};

class TInterProcessPipe;
using TIPCLogEvent = std::function<void(TInterProcessPipe* Sender, const std::string& Text)>;

// Calling order: Open, any number of Read (reader) or Write (writer), BeforeClose (wakes this
// process's thread blocked in Read or Write), Close. AfterConnection any time after Open.
class TInterProcessPipe {
public:
    explicit TInterProcessPipe(bool IsReader) : FIsReader(IsReader) {}
    virtual ~TInterProcessPipe() = default;
    TInterProcessPipe(const TInterProcessPipe&) = delete;
    TInterProcessPipe& operator=(const TInterProcessPipe&) = delete;

    // An empty address makes up a new one (a braced GUID); false leaves the address empty.
    virtual bool Open(const std::string& SetAddress, int64_t SetBlockSize, uint32_t SetBlockCount) = 0;
    virtual void Close() = 0;
    virtual void BeforeClose() = 0;
    virtual void AfterConnection() = 0;
    virtual bool VerifyBlockIntegrity() = 0;
    virtual int64_t Read(void* Buffer, int64_t BufferSize, uint32_t Timeout) = 0;
    virtual void ReadFinished() {}
    virtual int64_t Write(const void* Buffer, int64_t BufferSize, uint32_t Timeout) = 0;

    bool IsReader() const { return FIsReader; }
    const std::string& Address() const { return FAddress; }
    int64_t BlockSize() const { return FBlockSize; }

    int32_t FTag = 0; // free for the owner
    TIPCLogEvent FOnLog;

protected:
    // SetAddress, or a new one when it is empty.
    void TakeAddress(const std::string& SetAddress);

    const bool FIsReader;
    std::string FAddress;
    int64_t FBlockSize = 0;
};

// Several messages in flight through a ring; a writer waits only while the ring is full.
// FBlockSize is the ring's stride (payload + 24).
class TMultiMessagePipe : public TInterProcessPipe {
public:
    using TInterProcessPipe::TInterProcessPipe;
    bool Open(const std::string& SetAddress, int64_t SetBlockSize, uint32_t SetBlockCount) override;
    void Close() override;
    void BeforeClose() override;
    void AfterConnection() override;
    bool VerifyBlockIntegrity() override;

    TSharedMemory Share;
    std::unique_ptr<TLFSharedRingBuffer> RingBuffer;
};

class TMultiMessageReader : public TMultiMessagePipe {
public:
    TMultiMessageReader() : TMultiMessagePipe(true) {}
    // At most BufferSize bytes of the next message.
    int64_t Read(void* Buffer, int64_t BufferSize, uint32_t Timeout) override;
    int64_t Write(const void*, int64_t, uint32_t) override { return 0; }
};

class TMultiMessageWriter : public TMultiMessagePipe {
public:
    TMultiMessageWriter() : TMultiMessagePipe(false) {}
    int64_t Read(void*, int64_t, uint32_t) override { return 0; }
    // Cuts the message to the payload size; answers the bytes sent.
    int64_t Write(const void* Buffer, int64_t BufferSize, uint32_t Timeout) override;
};

// One message at a time: each write waits for the reader's acknowledgement, like a call.
// FBlockSize is the buffer size; the message length is not sent, a reader takes its whole buffer.
class TSingleMessagePipe : public TInterProcessPipe {
public:
    using TInterProcessPipe::TInterProcessPipe;
    ~TSingleMessagePipe() override;
    bool Open(const std::string& SetAddress, int64_t SetBlockSize, uint32_t SetBlockCount) override;
    void Close() override { Share.Release(); }
    void BeforeClose() override { CloseEvent.Set(); }
    void AfterConnection() override {}
    bool VerifyBlockIntegrity() override { return true; }

    TSharedMemory Share;
    std::unique_ptr<TNamedEvent> LocalEvent;
    std::unique_ptr<TNamedEvent> RemoteEvent;
    TLocalEvent CloseEvent{false};
    std::unique_ptr<TEventSet> Events; // LocalEvent, CloseEvent
};

class TSingleMessageWriter : public TSingleMessagePipe {
public:
    TSingleMessageWriter() : TSingleMessagePipe(false) {}
    int64_t Read(void*, int64_t, uint32_t) override { return 0; }
    // The bytes sent once the reader acknowledged them, else 0 (the data went all the same).
    int64_t Write(const void* Buffer, int64_t BufferSize, uint32_t Timeout) override;
};

class TSingleMessageReader : public TSingleMessagePipe {
public:
    // Without AutoCallReadFinished the writer stays blocked until ReadFinished.
    explicit TSingleMessageReader(bool SetAutoCallReadFinished)
        : TSingleMessagePipe(true), AutoCallReadFinished(SetAutoCallReadFinished) {}
    int64_t Read(void* Buffer, int64_t BufferSize, uint32_t Timeout) override;
    void ReadFinished() override;
    int64_t Write(const void*, int64_t, uint32_t) override { return 0; }

    const bool AutoCallReadFinished;
};
