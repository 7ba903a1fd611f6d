#pragma once
// A bridge between two processes: a server (made without an address) and the client it starts
// with that address. Both open the same shares by name; the client says Connected, the server
// answers ConnectionAccepted. Any thread may send, and a sender that wants a reply waits for it
// while it handles the messages routed to it, so the peer may call back into it. Pings on
// their own share tell a live peer from a dead one; a disconnect releases every waiter, and
// a bridge never reconnects.
//
// Make a bridge on its GUI thread, whose message loop must run (with CheckSynchronize).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Units/host/BridgeShares.h"
#include "Units/host/BridgeThreads.h"
#include "platform/win/LightSync.h"
#include "platform/win/Messages.h"
#include "platform/win/NamedObjectOwner.h"

// Share 1: the counter both processes draw message ids from.
struct TBridgeInfo {
    uint32_t LastMessageID;
};

constexpr uint32_t BridgePingInterval = 1000;
constexpr uint32_t BridgeSilenceLimit = 3000;
constexpr uint32_t BridgePingReadTimeout = 500;
constexpr uint32_t BridgeWaitSlice = 300;
// Largest data share a peer may ask for.
constexpr int64_t BridgeMaxShareSize = int64_t(1) << 30;

constexpr UINT WM_BRIDGE_PROCESS = WM_USER + 1;
constexpr UINT WM_BRIDGE_SILENT = WM_USER + 2;
constexpr UINT WM_BRIDGE_POSTED = WM_USER + 3;

enum TExecuteOnGUIThreadOption { egtCanQueue, egtCustomSync };
using TExecuteOnGUIThreadOptions = uint32_t; // bits 1 << option

// Milliseconds, wrapping; timeGetTime unless a test gives its own.
using TBridgeClock = std::function<uint32_t()>;

class TBridge {
public:
    using TReceiveMessageEvent = std::function<void(TBridge& Sender, int ShareIndex, TBridgeMessage& Msg)>;
    using TNotifyBridgeEvent = std::function<void(TBridge& Sender)>;
    using TLogEvent = std::function<void(TBridge& Sender, const std::string& Text, bool AddToScreenLog,
                                         bool AddToFileLog, bool SaveFileLogNow)>;
    using TDisconnectedEvent = std::function<void(TBridge& Sender, int Reason)>;
    using TPostedMessageEvent = std::function<void(TBridge& Sender, WPARAM Msg, LPARAM Param)>;
    using TShareMemoryChangedEvent = std::function<void(TBridge& Sender, int ShareIndex)>;

    // An empty address makes a server with a new one. GUIThreadID 0: the calling thread.
    // ExtraShares follow the three every bridge has, from index 3.
    TBridge(const std::string& SetAddress, int64_t SetCommsDataSize, DWORD SetGUIThreadID = 0,
            TBridgeClock SetClock = {}, const std::vector<TShareInitInfo>& ExtraShares = {});
    virtual ~TBridge();
    TBridge(const TBridge&) = delete;
    TBridge& operator=(const TBridge&) = delete;

    virtual void Start();
    void Disconnect(int Reason);
    void WaitForConnection(uint32_t Timeout);

    int64_t GetShareBlockSize(int ShareIndex) const;
    bool ResizeShare(int ShareIndex, int64_t NewSize, bool KeepContent);
    bool ResizeShareIfNecessary(int ShareIndex, int64_t RequiredSize, bool KeepContent);
    // The mapped memory of a data share; null when it is missing or not mapped.
    uint8_t* GetData(int ShareIndex) const;

    bool Send_Connected();
    bool Send_ConnectionAccepted();
    bool Send_Closed();
    bool Send_Ping();
    // A client's Connected again, without waiting for room: the server's first open of the
    // ring clears what a client that started first wrote.
    bool Resend_Connected();
    // The one way out. With bmfWantReply, whether the reply came back into Msg.
    bool SendMessage(int ShareIndex, TBridgeMessage* Msg, bool ReleaseAfterSend);
    // A message from share ShareIndex's pool; null for a share without one.
    TBridgeMessage* RequestMessage(int ShareIndex);
    void ReceiveMessage(int ShareIndex, TBridgeMessage& Msg) { DoReceiveMessage(ShareIndex, Msg); }
    void PostDelayedMessage(WPARAM Msg, LPARAM Param);
    void ExecuteOnGUIThread(const std::function<void()>& Proc, TExecuteOnGUIThreadOptions Options = 0);
    virtual void DoLog(const std::string& Text, bool AddToScreenLog, bool AddToFileLog, bool SaveFileLogNow);

    // Threads of the shares.
    void RouteMessage(TBridgeMessageShare& Share, TBridgeMessage* Msg);
    void ProcessMessagesInThread(TWaitingThreadInfo* Info, int ShareIndex);
    TWaitingThreadInfo* RegisterThread(DWORD ThreadID);
    bool IsPeerSilent() const;
    // Has the GUI thread disconnect with reason 0.
    void ReportSilence();
    void NoteContact() { FLastContact.store(Now(), std::memory_order_relaxed); }
    uint32_t Now() const { return FClock(); }
    // Whether the ping thread watches the peer now.
    bool IsWatchingPeer() const { return FIsConnected || (IsClient && !FWasConnected); }

    const std::string& Address() const { return FAddress; }
    bool IsConnected() const { return FIsConnected; }
    bool WasConnected() const { return FWasConnected; }
    DWORD GUIThreadID() const { return FGUIThreadID; }
    TBridgeShare* Share(int ShareIndex) const;
    int ShareCount() const { return int(Shares.size()); }

    const bool IsClient;

    TReceiveMessageEvent FOnReceiveMessage;
    TNotifyBridgeEvent FOnConnected;
    TLogEvent FOnLog;
    TDisconnectedEvent FOnDisconnected;
    TPostedMessageEvent FOnPostedMessage;
    TShareMemoryChangedEvent FOnShareMemoryChanged;

protected:
    virtual void DoReceiveMessage(int ShareIndex, TBridgeMessage& Msg);
    virtual void DoConnected();
    virtual void DoDisconnected(int Reason);
    virtual void DoPostedMessage(WPARAM Msg, LPARAM Param);
    virtual void DoShareMemoryChanged(int ShareIndex);

private:
    bool Send(int ShareIndex, TBridgeMessage* Msg, bool ReleaseAfterSend, uint32_t Timeout);
    bool SendCommand(int ShareIndex, uint32_t Command, uint32_t Flags, uint32_t Timeout);
    uint32_t NextMessageID();
    TWaitingThreadInfo* RegisterReplyWait(TBridgeMessage* Msg);
    TWaitingThreadInfo* FindWaitingThread(const TBridgeMessage& Msg, DWORD Key);
    bool WaitForReply(int ShareIndex, TWaitingThreadInfo* Info, uint32_t ReplyID);
    void HandleResizeRequest(TBridgeMessage& Msg);
    bool IsResizable(int ShareIndex) const;
    void WriteMessage(TBridgeMessageShare& S, const TBridgeMessage& Msg, uint32_t Timeout);
    void HandleMessage(TWaitingThreadInfo* Info, int ShareIndex, TBridgeMessage* Msg);
    LRESULT WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    std::string FAddress;
    std::atomic<bool> FIsConnected{false};
    std::atomic<bool> FWasConnected{false};
    std::atomic<bool> FDisconnecting{false};
    std::atomic<bool> FDestroying{false};
    std::atomic<uint32_t> FLastContact{0};
    TBridgeClock FClock;
    DWORD FGUIThreadID;
    std::mutex WaitingThreadsLock;
    std::map<DWORD, std::unique_ptr<TWaitingThreadInfo>> WaitingThreads;
    std::atomic<TBridgeInfo*> BridgeInfo{nullptr};
    HWND MsgWindow = nullptr;
    TLightEvent SyncEvent;
    TNamedObjectOwner ObjectOwner; // a server's objects go with it
    std::vector<std::unique_ptr<TBridgeShare>> Shares;
};

// "{GUID}N": a new GUID and this process's count of bridges, from 1.
std::string NewBridgeAddress();
