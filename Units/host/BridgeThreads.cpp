/*
 * Runs the threads behind a bridge's message shares and keeps, for each handling thread, its
 * queued messages and the replies it waits for. A reader thread blocks in its pipe and passes what
 * arrives to the bridge's RouteMessage. A processing thread sleeps until PushJob queues an entry,
 * then has the bridge handle that entry's messages. The ping thread reads with a timeout, so its
 * loop doubles as the timer for pings and silence checks. Stopping follows a fixed order: set the
 * terminate flag, wake a blocked wait, then join.
 */
#include "Units/host/BridgeThreads.h"

#include <algorithm>
#include <exception>

#include "Units/host/Bridge.h"
#include "Units/host/BridgeShares.h"

void TWaitingThreadInfo::AddMessage(TBridgeMessage* Msg)
{
    // The reference is taken before the message becomes visible in the queue; once it is there,
    // another thread may retrieve and release it.
    Msg->AddRef();
    std::lock_guard<std::mutex> Held(MessagesLock);
    Messages.push_back(Msg);
}

void TWaitingThreadInfo::ClearMessages()
{
    std::deque<TBridgeMessage*> Taken;
    {
        // Swapping the queue out keeps the lock short and runs every Release outside it.
        std::lock_guard<std::mutex> Held(MessagesLock);
        Taken.swap(Messages);
    }
    for (TBridgeMessage* Msg : Taken)
        Msg->Release();
}

void TWaitingThreadInfo::RetrieveNextMessage(TBridgeMessage*& Msg)
{
    // Lets a caller loop with one variable, which must start as null or as a message it owns. The
    // reference taken by AddMessage passes to the caller.
    if (Msg)
        Msg->Release();
    Msg = nullptr;
    std::lock_guard<std::mutex> Held(MessagesLock);
    if (!Messages.empty()) {
        Msg = Messages.front();
        Messages.pop_front();
    }
}

void TWaitingThreadInfo::AddReplyToWaitFor(TBridgeMessage* Msg)
{
    // Unlike AddMessage this takes no reference, so the message must stay alive until
    // RemoveReplyToWaitFor or ForgetReplies drops the pointer.
    WaitingForReplies.push_back(Msg);
    IsWaiting = true;
}

bool TWaitingThreadInfo::CheckIfWaitingForReply(uint32_t ReplyID) const
{
    return std::any_of(WaitingForReplies.begin(), WaitingForReplies.end(),
                       [&](const TBridgeMessage* M) { return M->ID() == ReplyID; });
}

TBridgeMessage* TWaitingThreadInfo::RemoveReplyToWaitFor(uint32_t ReplyID)
{
    const auto It = std::find_if(WaitingForReplies.begin(), WaitingForReplies.end(),
                                 [&](const TBridgeMessage* M) { return M->ID() == ReplyID; });
    if (It == WaitingForReplies.end())
        return nullptr;
    TBridgeMessage* Msg = *It;
    WaitingForReplies.erase(It);
    // Waits can nest: with two replies outstanding, removing one leaves IsWaiting true.
    IsWaiting = !WaitingForReplies.empty();
    return Msg;
}

bool TWaitingThreadInfo::CheckIfReplyReceived(uint32_t ReplyID)
{
    const auto It = std::find(ReceivedReplies.begin(), ReceivedReplies.end(), ReplyID);
    if (It == ReceivedReplies.end())
        return false;
    ReceivedReplies.erase(It);
    return true;
}

void TWaitingThreadInfo::ForgetReplies()
{
    WaitingForReplies.clear();
    ReceivedReplies.clear();
    IsWaiting = false;
}

TBridge& TBridgeShareThread::Bridge() const
{
    return *Share->Owner;
}

void TBridgeShareThread::StopNow()
{
    Terminate();
    WaitFor();
}

TBridgeReaderThread::~TBridgeReaderThread()
{
    // Joined here, while UnprocessedQueue still exists, because Execute uses it to the end.
    TBridgeReaderThread::StopNow();
}

void TBridgeReaderThread::StopNow()
{
    // The flag comes first: a read woken before it was set would loop back into an endless wait.
    Terminate();
    if (Share->Reader)
        Share->Reader->BeforeClose();
    WaitFor();
}

void TBridgeReaderThread::Execute()
{
    try {
        ReadLoop();
    } catch (const std::exception& E) {
        Bridge().DoLog(std::string("EXCEPTION (TBridgeReaderThread.Execute): ") + E.what(), true, true, true);
        // Pings would keep a bridge without a reader "connected" while no reply can come.
        Bridge().Disconnect(3);
    }
    // Runs after a normal end and after an exception alike. Parked messages hold their own
    // reference, which is dropped before the pool is freed.
    for (TBridgeMessage* Msg : UnprocessedQueue)
        Msg->Release();
    UnprocessedQueue.clear();
    Share->FreePool();
}

namespace {
// A handler that throws on the reader thread (ResizeShare's) must not strand the message.
struct TReleaseOnExit {
    TBridgeMessage* Msg;
    ~TReleaseOnExit() { Msg->Release(); }
};
} // namespace

void TBridgeReaderThread::ReadLoop()
{
    Share->FillPool();
    TBridge& Owner = Bridge();
    while (!Terminated()) {
        // A fresh message for each read, since a routed one may still be referenced by another
        // thread's queue.
        TBridgeMessage* Msg = Share->RequestMessage(false);
        const TReleaseOnExit Requested{Msg};
        const int64_t Got = Share->Reader->Read(Msg->FData, Msg->FSize, INFINITE);
        if (Terminated())
            break;
        while (Owner.IsConnected() && !UnprocessedQueue.empty()) {
            const TReleaseOnExit Early{UnprocessedQueue.front()};
            // Removed before routing: if the handler throws, Execute must not find the message in
            // the queue and release it a second time.
            UnprocessedQueue.erase(UnprocessedQueue.begin());
            Owner.RouteMessage(*Share, Early.Msg);
        }
        // Anything shorter than a header is not a message.
        if (Got >= BridgeHeader::Size) {
            const uint32_t Command = Msg->Command();
            // Until the bridge is connected only the two handshake commands pass. Others are
            // parked and routed, oldest first, ahead of the next message read once connected.
            if (Owner.IsConnected() || Command == bcConnected || Command == bcConnectionAccepted) {
                Owner.RouteMessage(*Share, Msg);
            } else {
                Msg->AddRef();
                UnprocessedQueue.push_back(Msg);
            }
        }
    }
}

TBridgeProcessingThread::TBridgeProcessingThread(TBridgeMessageShare* SetShare) : TBridgeShareThread(SetShare) {}

TBridgeProcessingThread::~TBridgeProcessingThread()
{
    TBridgeProcessingThread::StopNow();
}

void TBridgeProcessingThread::StopNow()
{
    Terminate();
    SignalEvent.Set();
    WaitFor();
}

void TBridgeProcessingThread::PushJob(TWaitingThreadInfo* Info)
{
    // The job is filled in before PushNext publishes it. If Push yields no item, the thread is
    // still woken but no job is added.
    if (auto* Job = static_cast<TBridgeProcessingJob*>(Jobs.Push())) {
        Job->Info = Info;
        Jobs.PushNext();
    }
    SignalEvent.Set();
}

void TBridgeProcessingThread::Execute()
{
    TBridge& Owner = Bridge();
    Owner.RegisterThread(ThreadID());
    // The release store pairs with the acquire in Ready, so whoever sees true also sees the
    // finished registration.
    FReady.store(true, std::memory_order_release);
    try {
        for (;;) {
            SignalEvent.Wait();
            if (Terminated())
                break;
            while (auto* Job = static_cast<TBridgeProcessingJob*>(Jobs.Pop())) {
                TWaitingThreadInfo* Info = Job->Info;
                Job->Info = nullptr;
                Info->WaitEvent.Set();
                // Handling also runs before the first connection; it is skipped only when a
                // connection existed and is gone.
                if (Owner.IsConnected() || !Owner.WasConnected()) {
                    if (Info->ID == Owner.GUIThreadID())
                        Owner.ExecuteOnGUIThread({}, 1u << egtCustomSync);
                    else
                        Owner.ProcessMessagesInThread(Info, Share->Index);
                }
                Info->WaitEvent.Set();
            }
        }
    } catch (const std::exception& E) {
        Owner.DoLog(std::string("EXCEPTION (TBridgeProcessingThread.Execute): ") + E.what(), true, true, true);
    }
}

TBridgePingThread::~TBridgePingThread()
{
    TBridgeReaderThread::StopNow();
}

void TBridgePingThread::Execute()
{
    Share->FillPool();
    TBridge& Owner = Bridge();
    // Silence is measured from the start of this thread, not from an older contact.
    Owner.NoteContact();
    uint32_t LastPing = Owner.Now();
    std::vector<uint8_t> Buffer(size_t(Share->BlockSize()));
    while (!Terminated()) {
        const int64_t Got = Share->Reader->Read(Buffer.data(), int64_t(Buffer.size()), BridgePingReadTimeout);
        if (Terminated() || !Owner.IsWatchingPeer())
            continue;
        if (Got > 0)
            Owner.NoteContact();
        if (Owner.IsPeerSilent())
            Owner.ReportSilence();
        // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 it gives
        // 32.
        if (Owner.IsConnected() && Owner.Now() - LastPing > BridgePingInterval) {
            Owner.Send_Ping();
            LastPing = Owner.Now();
        } else if (Owner.IsClient && !Owner.IsConnected() && Owner.Now() - LastPing > BridgePingInterval) {
            Owner.Resend_Connected();
            LastPing = Owner.Now();
        }
    }
    Share->FreePool();
}
