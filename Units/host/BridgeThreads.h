#pragma once
// The threads of a bridge's message shares and the per-thread record of what a thread handles
// and waits for. Handlers never run on a reader thread: it only routes.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "Units/base/QuickLFLists.h"
#include "Units/host/BridgeMessage.h"
#include "platform/vcl/Threads.h"
#include "platform/win/LightSync.h"

class TBridge;
class TBridgeMessageShare;

class TWaitingThreadInfo {
public:
    explicit TWaitingThreadInfo(uint32_t SetID) : ID(SetID) {}
    ~TWaitingThreadInfo() { ClearMessages(); }
    TWaitingThreadInfo(const TWaitingThreadInfo&) = delete;
    TWaitingThreadInfo& operator=(const TWaitingThreadInfo&) = delete;

    void AddMessage(TBridgeMessage* Msg); // takes a reference
    void ClearMessages();
    // Releases Msg, then takes the oldest queued message or null.
    void RetrieveNextMessage(TBridgeMessage*& Msg);

    // The reply bookkeeping below runs under the bridge's WaitingThreadsLock.
    void AddReplyToWaitFor(TBridgeMessage* Msg);
    bool CheckIfWaitingForReply(uint32_t ReplyID) const;
    TBridgeMessage* RemoveReplyToWaitFor(uint32_t ReplyID);
    void AddReceivedReply(uint32_t ReplyID) { ReceivedReplies.push_back(ReplyID); }
    // True once: the id is forgotten when found.
    bool CheckIfReplyReceived(uint32_t ReplyID);
    void ForgetReplies();

    const uint32_t ID;
    TLightEvent WaitEvent;
    bool IsWaiting = false;

private:
    std::mutex MessagesLock;
    std::deque<TBridgeMessage*> Messages;
    std::vector<TBridgeMessage*> WaitingForReplies;
    std::vector<uint32_t> ReceivedReplies;
};

class TBridgeShareThread : public TThread {
public:
    explicit TBridgeShareThread(TBridgeMessageShare* SetShare) : Share(SetShare) {}
    // Ends the thread and waits for it.
    virtual void StopNow();

    TBridgeMessageShare* const Share;

protected:
    TBridge& Bridge() const;
};

class TBridgeReaderThread : public TBridgeShareThread {
public:
    using TBridgeShareThread::TBridgeShareThread;
    ~TBridgeReaderThread() override;
    void StopNow() override;

protected:
    void Execute() override;

private:
    void ReadLoop();
    std::vector<TBridgeMessage*> UnprocessedQueue;
};

struct TBridgeProcessingJob : TLFFIFOItem {
    TWaitingThreadInfo* Info = nullptr;
};

class TBridgeProcessingThread : public TBridgeShareThread {
public:
    explicit TBridgeProcessingThread(TBridgeMessageShare* SetShare);
    ~TBridgeProcessingThread() override;
    void StopNow() override;
    // Reader thread only (the one writer of Jobs).
    void PushJob(TWaitingThreadInfo* Info);
    // Set once its entry is registered; until then it cannot take messages.
    bool Ready() const { return FReady.load(std::memory_order_acquire); }

protected:
    void Execute() override;

private:
    TLFFIFO Jobs{NewLFFIFOItem<TBridgeProcessingJob>, 64};
    TLightEvent SignalEvent; // also set on termination
    std::atomic<bool> FReady{false};
};

class TBridgePingThread : public TBridgeReaderThread {
public:
    using TBridgeReaderThread::TBridgeReaderThread;
    ~TBridgePingThread() override;

protected:
    void Execute() override;
};
