/*
 * Links two processes through a table of shared memory blocks: messages on share 0, the id counter
 * on share 1, pings on share 2, then the caller's extras. An arriving message is queued on a
 * thread's entry by RouteMessage, drained by ProcessMessagesInThread and acted on in
 * HandleMessage; a reply finds its sender by id and is copied into the request. WaitingThreadsLock
 * guards the thread entries, their queues and awaited replies. Construction only creates the
 * shares: Start must follow before anything can be sent, and Disconnect ends a connection once.
 */
#include "Units/host/Bridge.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "Units/base/FileFolderTools.h"
#include "platform/vcl/Synchronize.h"

namespace {
// Atomic, so that bridges made on different threads still get different suffixes.
std::atomic<uint32_t> BridgeCount{0};

// The machine's time, not the window core's timeGetTime: that one stands still in a headless
// process until its tests move it, and the peer's silence is real time.
uint32_t MachineMilliseconds()
{
    using namespace std::chrono;
    // The cut to 32 bits wraps after about 49.7 days. Unsigned differences survive that: from
    // 0xFFFFFFFB to 5 gives 10 ms.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The order is fixed: the commands below name shares 0 and 2 by number, and Start takes share 1
// for the id counter.
std::vector<TShareInitInfo> ShareTable(int64_t CommsDataSize)
{
    return {
        {0, BridgeHeader::Size + CommsDataSize, 16, NewBridgeShare<TBridgeMessageShare>},
        {1, int64_t(sizeof(TBridgeInfo)), 0, NewBridgeShare<TBridgeDataShare>},
        {2, BridgeHeader::Size, 4, NewBridgeShare<TBridgePingShare>},
    };
}
} // namespace

std::string NewBridgeAddress()
{
    std::string Address;
    for (char16_t C : NewGUIDString())
        Address += char(C);
    // fetch_add returns the count before the increase, so the first address of the process ends in
    // 1.
    return Address + std::to_string(BridgeCount.fetch_add(1) + 1);
}

// An empty address makes this side the owner, which invents the address and claims it; a given one
// makes it the client. FAddress is initialised from IsClient, so IsClient has to stay declared
// before it. Without a thread id the creating thread counts as the GUI thread.
TBridge::TBridge(const std::string& SetAddress, int64_t SetCommsDataSize, DWORD SetGUIThreadID, TBridgeClock SetClock,
                 const std::vector<TShareInitInfo>& ExtraShares)
    : IsClient(!SetAddress.empty()),
      FAddress(IsClient ? SetAddress : NewBridgeAddress()),
      FClock(SetClock ? std::move(SetClock) : TBridgeClock(MachineMilliseconds)),
      FGUIThreadID(SetGUIThreadID ? SetGUIThreadID : GetCurrentThreadId())
{
    if (!IsClient)
        ObjectOwner.Acquire(FAddress);
    std::vector<TShareInitInfo> Table = ShareTable(SetCommsDataSize);
    Table.insert(Table.end(), ExtraShares.begin(), ExtraShares.end());
    for (size_t I = 0; I < Table.size(); ++I) {
        // The position in the table decides the index, whatever an extra share brought along: the
        // first extra becomes 3.
        Table[I].Index = int32_t(I);
        Shares.push_back(Table[I].ShareClass(this, IsClient));
        Shares.back()->SetInfo(Table[I]);
    }
    // The GUI thread's entry must exist before any message arrives: RouteMessage drops what has no
    // entry, and WaitForConnection gives up without one.
    WaitingThreads[FGUIThreadID] = std::make_unique<TWaitingThreadInfo>(FGUIThreadID);
    MsgWindow = AllocateHWnd(
        [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) { return WindowProc(Wnd, Msg, WParam, LParam); });
}

TBridge::~TBridge()
{
    DoLog("TBridge.Destroy", true, true, true);
    // Set before SyncEvent, so that a thread waiting in ExecuteOnGUIThread leaves even when
    // another one consumed the signal.
    FDestroying = true;
    // Reason 2 tells the peer, which needs the shares still running.
    Disconnect(2);
    SyncEvent.Set();
    // The shares stop before the queues are emptied, as a running one could still route messages
    // into them.
    for (auto It = Shares.rbegin(); It != Shares.rend(); ++It)
        (*It)->Stop();
    // Queued messages go back to their shares' pools before the shares go.
    for (auto& [ID, Info] : WaitingThreads)
        Info->ClearMessages();
    Shares.clear();
    WaitingThreads.clear();
    // The window outlives the shares because their threads may post to it until they have stopped.
    if (MsgWindow)
        DeallocateHWnd(MsgWindow);
}

void TBridge::Start()
{
    // Memory first: a message share's threads may read any share's data once they run.
    const auto IsData = [](const std::unique_ptr<TBridgeShare>& S) { return dynamic_cast<TBridgeDataShare*>(S.get()); };
    for (auto& Share : Shares)
        if (IsData(Share))
            Share->Start();
    for (auto& Share : Shares)
        if (!IsData(Share))
            Share->Start();
    auto* Info = static_cast<TBridgeDataShare*>(Shares[1].get());
    auto* Counter = reinterpret_cast<TBridgeInfo*>(Info->GetData());
    // Counting starts at 0, so the first id is 1 and 0 is left for messages that want no reply.
    if (Counter)
        std::atomic_ref<uint32_t>(Counter->LastMessageID).store(0);
    BridgeInfo = Counter;
    // The client opens the handshake: its bcConnected makes the owner connect and answer
    // bcConnectionAccepted, on which the client connects too.
    if (IsClient)
        Send_Connected();
}

TBridgeShare* TBridge::Share(int ShareIndex) const
{
    // An index outside the table gives nullptr, which the callers turn into 0, nullptr or false.
    return ShareIndex >= 0 && ShareIndex < int(Shares.size()) ? Shares[size_t(ShareIndex)].get() : nullptr;
}

int64_t TBridge::GetShareBlockSize(int ShareIndex) const
{
    const TBridgeShare* S = Share(ShareIndex);
    return S ? S->Info.BlockSize : 0;
}

uint8_t* TBridge::GetData(int ShareIndex) const
{
    auto* Data = dynamic_cast<TBridgeDataShare*>(Share(ShareIndex));
    return Data ? Data->GetData() : nullptr;
}

TBridgeMessage* TBridge::RequestMessage(int ShareIndex)
{
    TBridgeShare* S = Share(ShareIndex);
    return S ? S->RequestMessage(true) : nullptr;
}

void TBridge::DoLog(const std::string& Text, bool AddToScreenLog, bool AddToFileLog, bool SaveFileLogNow)
{
    if (FOnLog)
        FOnLog(*this, Text, AddToScreenLog, AddToFileLog, SaveFileLogNow);
}

void TBridge::DoReceiveMessage(int ShareIndex, TBridgeMessage& Msg)
{
    if (FOnReceiveMessage)
        FOnReceiveMessage(*this, ShareIndex, Msg);
}

void TBridge::DoConnected()
{
    DoLog("DoConnected", true, false, false);
    // Set before the handler runs, so that it can already send: until then Send lets only
    // bcConnected through.
    FIsConnected = true;
    if (FOnConnected)
        FOnConnected(*this);
    for (auto& Share : Shares)
        Share->ConnectedNow();
}

void TBridge::DoDisconnected(int Reason)
{
    DoLog("DoDisconnected", true, false, false);
    if (FOnDisconnected)
        FOnDisconnected(*this, Reason);
}

void TBridge::DoPostedMessage(WPARAM Msg, LPARAM Param)
{
    if (FOnPostedMessage)
        FOnPostedMessage(*this, Msg, Param);
}

void TBridge::DoShareMemoryChanged(int ShareIndex)
{
    if (FOnShareMemoryChanged)
        FOnShareMemoryChanged(*this, ShareIndex);
}

// Reasons as used here: 0 the peer fell silent, 1 the peer closed, 2 this bridge is being
// destroyed, 3 an exception while handling a message.
void TBridge::Disconnect(int Reason)
{
    DoLog("Disconnect - reason=" + std::to_string(Reason), true, false, false);
    if (FIsConnected) {
        // Several threads may notice the end at once; one of them ends the connection.
        if (FDisconnecting.exchange(true))
            return;
        // Only for ends the peer cannot know of yet, and while FIsConnected is still true, since
        // Send would refuse it afterwards.
        if (Reason == 2 || Reason == 3)
            Send_Closed();
        // Cleared before the events are set, so that a thread woken in WaitForReply sees the end
        // and returns false.
        FIsConnected = false;
        FWasConnected = true;
        {
            std::lock_guard<std::mutex> Held(WaitingThreadsLock);
            for (auto& [ID, Info] : WaitingThreads) {
                Info->ClearMessages();
                Info->ForgetReplies();
                Info->WaitEvent.Set();
            }
        }
        BridgeInfo = nullptr;
        ExecuteOnGUIThread([this, Reason] { DoDisconnected(Reason); });
    } else if (IsClient && !FDisconnecting.exchange(true)) {
        // A client that never connected gives up once; it does not try again.
        FWasConnected = true;
        ExecuteOnGUIThread([this, Reason] { DoDisconnected(Reason); });
    }
}

bool TBridge::SendCommand(int ShareIndex, uint32_t Command, uint32_t Flags, uint32_t Timeout)
{
    TBridgeMessage* Msg = RequestMessage(ShareIndex);
    if (!Msg)
        return false;
    Msg->SetCommand(Command);
    Msg->SetFlags(Flags);
    // Send releases the message whether or not it could be sent, so nothing is left to free here.
    return Send(ShareIndex, Msg, true, Timeout);
}

bool TBridge::Send_Connected() { return SendCommand(0, bcConnected, bmfGUIThread, INFINITE); }
// With a timeout of 0 the write is tried once, so repeating the call does not block the caller.
bool TBridge::Resend_Connected() { return SendCommand(0, bcConnected, bmfGUIThread, 0); }
bool TBridge::Send_ConnectionAccepted() { return SendCommand(0, bcConnectionAccepted, bmfGUIThread, INFINITE); }
// Bounded: the peer may be gone, and closing must not wait for it.
bool TBridge::Send_Closed() { return SendCommand(0, bcClosed, bmfGUIThread, BridgeWaitSlice); }
bool TBridge::Send_Ping() { return SendCommand(2, bcPing, 0, 0); }

bool TBridge::SendMessage(int ShareIndex, TBridgeMessage* Msg, bool ReleaseAfterSend)
{
    // A ping must not wait for room in the ring. Msg is tested first because Send accepts nullptr.
    return Send(ShareIndex, Msg, ReleaseAfterSend, Msg && Msg->Command() == bcPing ? 0 : INFINITE);
}

uint32_t TBridge::NextMessageID()
{
    // Copied once, because Disconnect may clear BridgeInfo on another thread between the test and
    // the use.
    TBridgeInfo* Info = BridgeInfo;
    if (!Info)
        return 0;
    // Both processes draw from this one counter, so their ids do not collide: from 7, one side
    // gets 8 and the other 9.
    return std::atomic_ref<uint32_t>(Info->LastMessageID).fetch_add(1) + 1;
}

// With bmfWantReply this blocks until the reply has been copied into Msg, and the result says
// whether it came. Without it, true does not mean that the peer has read the message.
bool TBridge::Send(int ShareIndex, TBridgeMessage* Msg, bool ReleaseAfterSend, uint32_t Timeout)
{
    auto* S = dynamic_cast<TBridgeMessageShare*>(Share(ShareIndex));
    bool Result = false;
    if (Msg && S && S->Writer && (FIsConnected || Msg->Command() == bcConnected)) {
        const bool WantReply = Msg->Command() != bcReply && (Msg->Flags() & bmfWantReply) != 0;
        // A reply keeps the id of its request, by which the other side finds the waiting thread.
        if (Msg->Command() != bcReply)
            Msg->SetID(WantReply ? NextMessageID() : 0);
        // Once registered, the request is the replying thread's to fill: its id is read first.
        const uint32_t ReplyID = Msg->ID();
        // Registered before the write: a fast reply would otherwise arrive with nobody waiting and
        // be dropped.
        TWaitingThreadInfo* Info = WantReply ? RegisterReplyWait(Msg) : nullptr;
        WriteMessage(*S, *Msg, Timeout);
        Result = WantReply ? WaitForReply(ShareIndex, Info, ReplyID) : true;
    }
    if (ReleaseAfterSend && Msg)
        Msg->Release();
    return Result;
}

void TBridge::WriteMessage(TBridgeMessageShare& S, const TBridgeMessage& Msg, uint32_t Timeout)
{
    // A limited timeout means one attempt; only INFINITE repeats in slices.
    if (Timeout != INFINITE) {
        S.Writer->Write(Msg.FData, Msg.FSize, Timeout);
        return;
    }
    // A ring the peer no longer empties must not hold the sender past the connection's end.
    while (S.Writer->Write(Msg.FData, Msg.FSize, BridgeWaitSlice) == 0)
        if ((!FIsConnected && Msg.Command() != bcConnected) || IsPeerSilent())
            return;
}

TWaitingThreadInfo* TBridge::RegisterThread(DWORD ThreadID)
{
    std::lock_guard<std::mutex> Held(WaitingThreadsLock);
    auto& Entry = WaitingThreads[ThreadID];
    if (!Entry)
        Entry = std::make_unique<TWaitingThreadInfo>(ThreadID);
    // The entry is held by unique_ptr and stays in place as the map grows, so the pointer remains
    // usable after the lock is released.
    return Entry.get();
}

TWaitingThreadInfo* TBridge::RegisterReplyWait(TBridgeMessage* Msg)
{
    // RegisterThread takes the same non-recursive mutex, so it has to finish before the lock is
    // taken here.
    TWaitingThreadInfo* Info = RegisterThread(GetCurrentThreadId());
    std::lock_guard<std::mutex> Held(WaitingThreadsLock);
    Info->AddReplyToWaitFor(Msg);
    return Info;
}

TWaitingThreadInfo* TBridge::FindWaitingThread(const TBridgeMessage& Msg, DWORD Key)
{
    // Under WaitingThreadsLock.
    if (Msg.Command() == bcReply)
        for (auto& [ID, Info] : WaitingThreads)
            if (Info->CheckIfWaitingForReply(Msg.ID()))
                return Info.get();
    // Also reached by a reply whose id nobody awaits; HandleMessage drops it later.
    const auto It = WaitingThreads.find(Key);
    return It == WaitingThreads.end() ? nullptr : It->second.get();
}

// While it waits, the thread handles whatever else is queued on its entry, so a peer that calls
// back before replying does not leave both sides blocked.
bool TBridge::WaitForReply(int ShareIndex, TWaitingThreadInfo* Info, uint32_t ReplyID)
{
    for (;;) {
        // Waits in slices, so that a peer that died without a signal is still noticed through
        // IsPeerSilent.
        const bool Signalled = Info->WaitEvent.WaitFor(BridgeWaitSlice);
        if (!FIsConnected)
            break;
        if (!Signalled && IsPeerSilent())
            break;
        ProcessMessagesInThread(Info, ShareIndex);
        std::lock_guard<std::mutex> Held(WaitingThreadsLock);
        if (Info->CheckIfReplyReceived(ReplyID))
            return true;
    }
    std::lock_guard<std::mutex> Held(WaitingThreadsLock);
    // Withdrawn, so that a late reply is not copied into a message the caller may have released by
    // then.
    Info->RemoveReplyToWaitFor(ReplyID);
    return false;
}

void TBridge::RouteMessage(TBridgeMessageShare& Share, TBridgeMessage* Msg)
{
    // Acted on at once instead of queued: the requester has stopped its own share and stays
    // blocked until the answer.
    if (Msg->Command() == bcResizeShare) {
        HandleResizeRequest(*Msg);
        return;
    }
    auto* Processing = static_cast<TBridgeProcessingThread*>(Share.ProcessingThread.get());
    if (!Processing)
        return;
    // bmfGUIThread sends the message to the GUI thread's entry; anything else goes to the share's
    // own processing thread.
    const DWORD Key = (Msg->Flags() & bmfGUIThread) ? FGUIThreadID : Processing->ThreadID();
    TWaitingThreadInfo* Info;
    bool Awaited;
    {
        std::lock_guard<std::mutex> Held(WaitingThreadsLock);
        Info = FindWaitingThread(*Msg, Key);
        if (!Info)
            return;
        // Read before it is queued: from then on its handler may change it.
        Awaited = Msg->Command() == bcReply && Info->CheckIfWaitingForReply(Msg->ID());
        Info->AddMessage(Msg);
    }
    Info->WaitEvent.Set();
    // The thread blocked for this reply takes it itself; waking the processing thread as well
    // would only have the two contend for it.
    if (!Awaited)
        Processing->PushJob(Info);
}

bool TBridge::IsResizable(int ShareIndex) const
{
    // Share 1 holds the id counter that BridgeInfo points into.
    const TBridgeShare* S = Share(ShareIndex);
    return S && ShareIndex != 1 && S->CanResize();
}

bool TBridge::ResizeShare(int ShareIndex, int64_t NewSize, bool KeepContent)
{
    if (!IsResizable(ShareIndex) || NewSize <= 0 || NewSize > BridgeMaxShareSize)
        return false;
    auto* S = static_cast<TBridgeDataShare*>(Shares[size_t(ShareIndex)].get());
    std::vector<uint8_t> Kept;
    // Copied out before Stop, because the block is about to be replaced.
    if (KeepContent && S->GetData())
        Kept.assign(S->GetData(), S->GetData() + S->Info.BlockSize);
    S->Stop();
    bool Result = false;
    if (TBridgeMessage* Msg = RequestMessage(0)) {
        Msg->SetCommand(bcResizeShare);
        Msg->SetFlags(bmfWantReply);
        Msg->SetParam(0, ShareIndex);
        Msg->SetParam(1, NewSize);
        Result = SendMessage(0, Msg, true);
    }
    // The new size is taken over only after the peer has confirmed it; otherwise the share starts
    // again with its old size.
    if (Result)
        S->SetNewSize(NewSize);
    S->Start();
    // Only what fits is restored: growing from 100 to 200 bytes brings back 100, shrinking to 50
    // brings back 50.
    if (!Kept.empty() && S->GetData())
        std::memcpy(S->GetData(), Kept.data(), size_t(std::min<int64_t>(int64_t(Kept.size()), S->Info.BlockSize)));
    // Reported after a failure as well, since the share was restarted and pointers from GetData
    // may have changed.
    DoShareMemoryChanged(ShareIndex);
    return Result;
}

// False also means that the share was big enough already, so it is no sign of failure.
bool TBridge::ResizeShareIfNecessary(int ShareIndex, int64_t RequiredSize, bool KeepContent)
{
    if (!IsResizable(ShareIndex) || GetShareBlockSize(ShareIndex) >= RequiredSize)
        return false;
    return ResizeShare(ShareIndex, RequiredSize, KeepContent);
}

void TBridge::HandleResizeRequest(TBridgeMessage& Msg)
{
    const int64_t Index = Msg.Param(0);
    const int64_t NewSize = Msg.Param(1);
    // A peer may only grow a data share, and within reason; anything else is not answered.
    if (Index < 0 || Index >= int64_t(Shares.size()) || !IsResizable(int(Index)) ||
        NewSize <= GetShareBlockSize(int(Index)) || NewSize > BridgeMaxShareSize)
        return;
    TBridgeShare* S = Shares[size_t(Index)].get();
    // The share is running at its new size before the reply goes out, because the requester
    // reopens its side as soon as the reply arrives.
    S->Stop();
    S->SetNewSize(NewSize);
    S->Start();
    DoShareMemoryChanged(int(Index));
    Msg.TurnIntoReply();
    SendMessage(0, &Msg, false);
}

void TBridge::ProcessMessagesInThread(TWaitingThreadInfo* Info, int ShareIndex)
{
    // Declared outside the try, so that the handler below can release the message whose handling
    // threw.
    TBridgeMessage* Msg = nullptr;
    try {
        for (Info->RetrieveNextMessage(Msg); Msg; Info->RetrieveNextMessage(Msg))
            HandleMessage(Info, ShareIndex, Msg);
    } catch (const std::exception& E) {
        if (Msg)
            Msg->Release();
        char Text[64];
        std::snprintf(Text, sizeof Text, "EXCEPTION (ProcessMessagesInThread idx=%d): ", ShareIndex);
        DoLog(Text + std::string(E.what()), true, false, false);
        Disconnect(3);
    }
}

void TBridge::HandleMessage(TWaitingThreadInfo* Info, int ShareIndex, TBridgeMessage* Msg)
{
    switch (Msg->Command()) {
    case bcConnected:
        // Resend_Connected can deliver bcConnected more than once; only the first one connects and
        // is answered.
        if (!FIsConnected) {
            DoConnected();
            Send_ConnectionAccepted();
        }
        break;
    case bcConnectionAccepted:
        DoConnected();
        break;
    case bcClosed:
        Disconnect(1);
        break;
    case bcReply: {
        // A reply nobody waits for is dropped.
        std::lock_guard<std::mutex> Held(WaitingThreadsLock);
        // The reply overwrites the sender's own request object, so the sender reads the results
        // from the message it sent.
        if (TBridgeMessage* Request = Info->RemoveReplyToWaitFor(Msg->ID())) {
            Request->CopyFrom(*Msg);
            Info->AddReceivedReply(Msg->ID());
        }
        return;
    }
    default:
        break;
    }
    // The connection commands above reach the owner's handler too; only replies do not. What the
    // handler writes into Msg travels back as the reply, on the same share.
    DoReceiveMessage(ShareIndex, *Msg);
    if (Msg->Flags() & bmfWantReply) {
        Msg->TurnIntoReply();
        SendMessage(ShareIndex, Msg, false);
    }
}

bool TBridge::IsPeerSilent() const
{
    // An owner without a connection waits for its client as long as it takes. A client is held to
    // the limit even before it is connected.
    if (!IsClient && !FIsConnected)
        return false;
    return Now() - FLastContact.load(std::memory_order_relaxed) > BridgeSilenceLimit;
}

void TBridge::ReportSilence()
{
    // Posted, so that Disconnect runs in the window's thread and not in the one that noticed the
    // silence.
    PostMessage(MsgWindow, WM_BRIDGE_SILENT, 0, 0);
}

// Drains the GUI thread's queue itself, so the handshake completes without a message loop.
void TBridge::WaitForConnection(uint32_t Timeout)
{
    TWaitingThreadInfo* Info;
    {
        std::lock_guard<std::mutex> Held(WaitingThreadsLock);
        const auto It = WaitingThreads.find(FGUIThreadID);
        if (It == WaitingThreads.end())
            return;
        Info = It->second.get();
    }
    const uint32_t Started = Now();
    for (;;) {
        if (!Info->WaitEvent.WaitFor(BridgeWaitSlice)) {
            // Checked only after a slice without a signal, so the wait can run somewhat past
            // Timeout.
            if (Now() - Started > Timeout)
                return;
            continue;
        }
        ProcessMessagesInThread(Info, 0);
        if (FIsConnected)
            return;
    }
}

void TBridge::PostDelayedMessage(WPARAM Msg, LPARAM Param)
{
    PostMessage(MsgWindow, WM_BRIDGE_POSTED, Msg, Param);
}

void TBridge::ExecuteOnGUIThread(const std::function<void()>& Proc, TExecuteOnGUIThreadOptions Options)
{
    // Already on the GUI thread, so Proc runs directly before this returns. Otherwise
    // egtCustomSync is tested first and wins over egtCanQueue.
    if (GetCurrentThreadId() == FGUIThreadID) {
        if (Proc)
            Proc();
    } else if (Options & (1u << egtCustomSync)) {
        // A bridge being destroyed sets SyncEvent once; a later hand-over must not wait for ever.
        if (PostMessage(MsgWindow, WM_BRIDGE_PROCESS, 0, 0))
            while (!SyncEvent.WaitFor(BridgeWaitSlice) && !FDestroying) {
            }
    } else if (Options & (1u << egtCanQueue)) {
        QueueCall(Proc);
    } else {
        SynchronizeCall(Proc);
    }
}

LRESULT TBridge::WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    switch (Msg) {
    case WM_BRIDGE_PROCESS: {
        TWaitingThreadInfo* Info;
        {
            std::lock_guard<std::mutex> Held(WaitingThreadsLock);
            // Relies on the entry made in the constructor; operator[] would otherwise add an empty
            // one.
            Info = WaitingThreads[FGUIThreadID].get();
        }
        ProcessMessagesInThread(Info, 0);
        // Set again for a wait on this entry further up the stack, whose reply may just have been
        // taken here.
        Info->WaitEvent.Set();
        SyncEvent.Set();
        return 0;
    }
    case WM_BRIDGE_SILENT:
        // Reason 0 sends no bcClosed, as the peer no longer answers.
        Disconnect(0);
        return 0;
    case WM_BRIDGE_POSTED:
        DoPostedMessage(WParam, LParam);
        return 0;
    default:
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
}
