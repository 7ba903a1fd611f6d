#pragma once
// The shares of a bridge: message shares (requests and replies through a ring each way, with a
// reader and a processing thread), the ping share (one message at a time, with the ping
// thread) and data shares (named memory both sides use).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Units/host/BridgeMessage.h"
#include "Units/host/IPC.h"

class TBridge;
class TBridgeShare;
class TBridgeShareThread;

using TBridgeShareClass = std::unique_ptr<TBridgeShare> (*)(TBridge* SetOwner, bool SetIsClient);

struct TShareInitInfo {
    int32_t Index = 0;
    int64_t BlockSize = 0;   // one message with its header, or the data share's bytes
    uint32_t BlockCount = 0; // 0 for a data share
    TBridgeShareClass ShareClass = nullptr;
};

class TBridgeShare {
public:
    TBridgeShare(TBridge* SetOwner, bool SetIsClient) : Owner(SetOwner), IsClient(SetIsClient) {}
    virtual ~TBridgeShare() = default;
    TBridgeShare(const TBridgeShare&) = delete;
    TBridgeShare& operator=(const TBridgeShare&) = delete;

    void SetInfo(const TShareInitInfo& Value) { Info = Value; Index = Value.Index; }
    virtual bool Start() { IsStarted = true; return true; }
    virtual void Stop() { IsStarted = false; }
    virtual void ConnectedNow() {}
    virtual bool VerifyIntegrity() { return true; }
    virtual TBridgeMessage* RequestMessage(bool /*UsedForSendMessage*/) { return nullptr; }
    virtual void ReleaseMessage(TBridgeMessage* /*Value*/) {}
    virtual bool CanResize() const { return false; }
    // Only while stopped.
    virtual void SetNewSize(int64_t Value);

    TBridge* const Owner;
    const bool IsClient;
    bool IsStarted = false;
    int32_t Index = 0;
    TShareInitInfo Info;

protected:
    // "<address>_<index>_<suffix>", the kernel name of one of this share's objects.
    std::string ObjectName(const char* Suffix) const;
};

class TBridgeMessageShare : public TBridgeShare {
public:
    using TBridgeShare::TBridgeShare;
    ~TBridgeMessageShare() override;

    bool Start() override;
    void Stop() override;
    void ConnectedNow() override;
    bool VerifyIntegrity() override;
    // A message of the share's block size with a zeroed header and one reference.
    TBridgeMessage* RequestMessage(bool UsedForSendMessage) override;
    void ReleaseMessage(TBridgeMessage* Value) override;

    void FillPool();
    void FreePool();

    int64_t BlockSize() const { return Info.BlockSize; }
    uint32_t BlockCount() const { return Info.BlockCount; }

    std::unique_ptr<TInterProcessPipe> Reader;
    std::unique_ptr<TInterProcessPipe> Writer;
    std::unique_ptr<TBridgeShareThread> ReaderThread;
    std::unique_ptr<TBridgeShareThread> ProcessingThread;

protected:
    virtual std::unique_ptr<TInterProcessPipe> CreateReaderPipe();
    virtual std::unique_ptr<TInterProcessPipe> CreateWriterPipe();
    virtual std::unique_ptr<TBridgeShareThread> CreateReaderThread();
    virtual std::unique_ptr<TBridgeShareThread> CreateProcessingThread();

private:
    std::mutex UnusedMessagesLock;
    std::vector<TBridgeMessage*> UnusedMessages;
};

class TBridgePingShare : public TBridgeMessageShare {
public:
    using TBridgeMessageShare::TBridgeMessageShare;

protected:
    std::unique_ptr<TInterProcessPipe> CreateReaderPipe() override;
    std::unique_ptr<TInterProcessPipe> CreateWriterPipe() override;
    std::unique_ptr<TBridgeShareThread> CreateReaderThread() override;
    std::unique_ptr<TBridgeShareThread> CreateProcessingThread() override;
};

class TBridgeDataShare : public TBridgeShare {
public:
    using TBridgeShare::TBridgeShare;
    // Succeeds whatever the mapping did: GetData then answers null.
    bool Start() override;
    void Stop() override;
    bool CanResize() const override { return true; }
    uint8_t* GetData() const { return Memory.Memory(); }

    TSharedMemory Memory;
};

template <class TShare> std::unique_ptr<TBridgeShare> NewBridgeShare(TBridge* SetOwner, bool SetIsClient)
{
    return std::make_unique<TShare>(SetOwner, SetIsClient);
}
