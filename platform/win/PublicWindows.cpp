/*
 * Lets other processes send requests to a window through a Unix socket named after its class.
 * PublishWindow binds the socket and starts one listener thread per window; that thread reads
 * frames from its peers, has Deliver run for each request through RunSentUnless, and writes the
 * result back. Publications holds the public classes and the published windows under one mutex.
 * Unpublishing takes the entry out of the map, stops and joins the listener, and then removes the
 * socket file if it is still the one this process made.
 */
#include "platform/win/PublicWindows.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/win/Focus.h"
#include "platform/win/RegisteredMessages.h"
#include "platform/win/WindowRecords.h"
#include "platform/win/WindowSockets.h"

using namespace wincore;

namespace {

// Peers served at once; more wait in the backlog.
constexpr size_t MaxPeers = 16;

using TClock = std::chrono::steady_clock;

TDeadline PeerDeadline()
{
    return TClock::now() + std::chrono::milliseconds(ProxyReplyTimeoutMs);
}

// Held while a class's socket is replaced or removed, so that two processes never both take
// over a stale one.
class TClassLock {
public:
    // The lock sits on a file of its own because the socket file is unlinked and made anew while
    // the lock is held. The lock file is left in place: were it removed, two processes could each
    // lock a different file of the same name. Any failure leaves FFd at -1, which Held reports.
    explicit TClassLock(const std::string& SocketPath)
        : FFd(open((SocketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (FFd >= 0 && flock(FFd, LOCK_EX) != 0) {
            close(FFd);
            FFd = -1;
        }
    }
    ~TClassLock()
    {
        if (FFd >= 0)
            close(FFd); // releases the lock
    }
    bool Held() const { return FFd >= 0; }
private:
    int FFd;
};

// What the owner's thread does with a request; the listener only waits for it.
struct TDelivery {
    TFrameRequest Request;
    LRESULT Result = 0;
    bool Ran = false;
};

void Deliver(HWND Wnd, TDelivery& D)
{
    // Tells a request that ran and gave 0 from one that never ran; Serve answers only the former.
    D.Ran = true;
    switch (D.Request.Kind) {
    case TFrameRequest::CopyData: {
        // Two zero bytes past the block: a reader that wrongly looks for a terminator stops there.
        const DWORD Size = DWORD(D.Request.Bytes.size());
        // Size was taken before the block grows, so 5 received bytes sit in a buffer of 7 while
        // cbData still says 5.
        D.Request.Bytes.resize(Size + 2, 0);
        COPYDATASTRUCT Data{uintptr_t(D.Request.DataId), Size, D.Request.Bytes.data()};
        D.Result = SendMessage(Wnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data));
        break;
    }
    // For an unknown name Result stays 0 and the peer still gets that answer.
    case TFrameRequest::Registered:
        // Names this process never registered have no handler here.
        if (const UINT Msg = FindWindowMessage(D.Request.Name))
            D.Result = SendMessage(Wnd, Msg, WPARAM(D.Request.WParam), LPARAM(D.Request.LParam));
        break;
    case TFrameRequest::Present:
        // Read before the window is shown, so the answer tells whether it was visible when the
        // request came.
        D.Result = IsWindowVisible(Wnd);
        if (IsIconic(Wnd))
            ShowWindow(Wnd, SW_RESTORE);
        else if (!IsWindowVisible(Wnd))
            ShowWindow(Wnd, SW_SHOW);
        SetForegroundWindow(Wnd);
        WindowBackend().RaiseToUser(Wnd);
        break;
    }
}

// An Fd of -1 marks a dropped peer until Listen erases it from the list.
struct TPeer {
    int Fd = -1;
    TFrameReader Reader;
    TDeadline Deadline;
};

// Device and Inode identify the socket file this publication made, so that End can recognise it
// later. The descriptors are closed only on destruction, which comes after End has joined the
// listener that polls them.
struct TPublication {
    HWND Wnd = nullptr;
    std::string Path;
    dev_t Device = 0;
    ino_t Inode = 0;
    int ListenFd = -1;
    int WakeFd = -1;
    std::atomic<bool> Stop{false};
    std::shared_ptr<TThreadQueue> ListenerQueue;
    std::thread Listener;

    ~TPublication()
    {
        if (ListenFd >= 0)
            close(ListenFd);
        if (WakeFd >= 0)
            close(WakeFd);
    }

    // The listener thread: accepts peers, cuts their frames and hands each request to the
    // window's thread, answering once it was handled. It never calls into a window itself.
    void Listen()
    {
        std::vector<TPeer> Peers;
        while (!Stop) {
            std::vector<pollfd> Polled{{WakeFd, POLLIN, 0}, {ListenFd, short(Peers.size() < MaxPeers ? POLLIN : 0), 0}};
            TDeadline First = TDeadline::max();
            for (const TPeer& P : Peers) {
                Polled.push_back({P.Fd, POLLIN, 0});
                First = std::min(First, P.Deadline);
            }
            // Without peers there is no deadline, and poll sleeps until a connection or the wake
            // event.
            int Timeout = -1;
            // The cast drops fractions: 2.7 ms left becomes 2, and the added 1 makes it 3, so poll
            // does not wake just before the deadline and spin. The lower bound of 0 matters
            // because a negative timeout would mean waiting forever.
            if (First != TDeadline::max())
                Timeout = int(std::max<int64_t>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(First - TClock::now()).count() + 1));
            if (poll(Polled.data(), Polled.size(), Timeout) < 0 && errno != EINTR)
                break;
            if (Stop)
                break;
            // Dropped peers keep their place during this pass, so that the indexes still match
            // Polled; they are erased only after both passes.
            for (size_t I = 0; I < Peers.size(); ++I)
                if (Polled[I + 2].revents && !Serve(Peers[I]))
                    Drop(Peers[I]);
            for (TPeer& P : Peers)
                if (P.Fd >= 0 && P.Deadline <= TClock::now())
                    Drop(P); // silent too long: its turn goes to others
            std::erase_if(Peers, [](const TPeer& P) { return P.Fd < 0; });
            // Comes last because new peers have no slot in this round's Polled.
            if (Polled[1].revents & POLLIN)
                Accept(Peers);
        }
        for (TPeer& P : Peers)
            Drop(P);
    }

    void Accept(std::vector<TPeer>& Peers)
    {
        // The listening socket is non-blocking too: a connection that vanished since poll makes
        // this fail instead of holding up the other peers.
        const int Fd = accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (Fd < 0)
            return;
        if (!PeerIsExpected(Fd)) {
            close(Fd);
            return;
        }
        Peers.push_back(TPeer{Fd, {}, PeerDeadline()});
    }

    static void Drop(TPeer& P)
    {
        close(P.Fd);
        P.Fd = -1;
    }

    // False when the peer is done with or is refused: it hung up, or sent a bad frame.
    bool Serve(TPeer& P)
    {
        // Goes on until the socket has no complete frame left, so requests sent back to back are
        // answered in order.
        for (;;) {
            const TReadStep Step = ReadAvailable(P.Fd, P.Reader);
            if (Step != TReadStep::Complete)
                return Step == TReadStep::NeedMore;
            std::optional<TFrameRequest> Request = DecodeRequest(P.Reader.Body().data(), P.Reader.Body().size());
            if (!Request)
                return false;
            // Shared with the callable, so the request and its result live as long as either side
            // still holds them.
            auto Delivery = std::make_shared<TDelivery>();
            Delivery->Request = std::move(*Request);
            const HWND Target = Wnd;
            if (!RunSentUnless(Target, [Target, Delivery] { Deliver(Target, *Delivery); }, Stop) || !Delivery->Ran)
                return false;
            // Writing gets a deadline of its own, so a peer that does not read its answer cannot
            // hold the listener for good.
            if (WriteAll(P.Fd, EncodeAnswer(Delivery->Result), PeerDeadline()) != TIoResult::Done)
                return false;
            // Renewed only after an answered request. A peer that sends a frame in small pieces
            // gains no time by it and is dropped after ProxyReplyTimeoutMs.
            P.Deadline = PeerDeadline();
        }
    }
};

struct TPublications {
    std::mutex Lock;
    std::set<std::string> Classes;
    std::map<HWND, std::unique_ptr<TPublication>> Windows;

    ~TPublications()
    {
        for (auto& [Wnd, P] : Windows)
            End(*P);
    }

    // Stop has to be set before the two wake-ups, or the listener could check it too early and go
    // back to sleep. The event ends a wait in poll, the queue wake-up is for a listener waiting on
    // a delivery. The socket file goes only after the join, under the class lock.
    static void End(TPublication& P)
    {
        P.Stop = true;
        const uint64_t One = 1;
        [[maybe_unused]] ssize_t Written = write(P.WakeFd, &One, sizeof One);
        WakeThreadQueue(*P.ListenerQueue);
        P.Listener.join();
        TClassLock Lock(P.Path);
        struct stat St;
        // Only our own socket: after a take-over the name is another process's.
        if (Lock.Held() && lstat(P.Path.c_str(), &St) == 0 && St.st_dev == P.Device && St.st_ino == P.Inode)
            unlink(P.Path.c_str());
    }
};

TPublications& Publications()
{
    // Made first, so that they outlive the listeners, which look windows up until they end.
    Table();
    WindowBackend();
    static TPublications P;
    return P;
}

// A listening socket at Path, taking over a stale one; -1 when a live owner holds it.
int BindClassSocket(const std::string& Path, dev_t& Device, ino_t& Inode)
{
    TClassLock Lock(Path);
    if (!Lock.Held())
        return -1;
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::memcpy(A.sun_path, Path.c_str(), Path.size() + 1);
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        return -1;
    bool Bound = bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
    // Only a name in use leads to the probe; after any other bind error the existing file is left
    // alone.
    if (!Bound && errno == EADDRINUSE && !SocketAnswers(Path)) {
        unlink(Path.c_str()); // left by a process that ended without unpublishing
        Bound = bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
    }
    struct stat St;
    // Read while the lock is still held, so device and inode belong to the socket just bound.
    if (!Bound || listen(Fd, SOMAXCONN) != 0 || lstat(Path.c_str(), &St) != 0) {
        close(Fd);
        return -1;
    }
    Device = St.st_dev;
    Inode = St.st_ino;
    return Fd;
}

bool IsPublishableWindow(HWND Wnd)
{
    return IsThreadWindow(Wnd) && !(GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CHILD) && GetAncestorRoot(Wnd) == Wnd &&
           IsPublicClass(GetClassName(Wnd));
}

} // namespace

bool RegisterPublicClass(const std::string& ClassName)
{
    TWndClass Class;
    if (!GetClassInfo(ClassName, Class) || !ValidSocketName(ClassName))
        return false;
    std::lock_guard<std::mutex> Guard(Publications().Lock);
    Publications().Classes.insert(ClassName);
    return true;
}

bool IsPublicClass(const std::string& ClassName)
{
    std::lock_guard<std::mutex> Guard(Publications().Lock);
    return Publications().Classes.contains(ClassName);
}

bool PublishWindow(HWND Wnd)
{
    if (IsWindowPublished(Wnd))
        return true;
    if (!IsPublishableWindow(Wnd))
        return false;
    auto P = std::make_unique<TPublication>();
    P->Wnd = Wnd;
    P->Path = ClassSocketPath(GetClassName(Wnd), true);
    if (P->Path.empty())
        return false;
    P->ListenFd = BindClassSocket(P->Path, P->Device, P->Inode);
    P->WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (P->ListenFd < 0 || P->WakeFd < 0)
        return false;
    // The listener hands over its own thread's queue, which End needs to wake it. Waiting for it
    // here means that a publication in the map has its ListenerQueue set.
    std::promise<std::shared_ptr<TThreadQueue>> Started;
    std::future<std::shared_ptr<TThreadQueue>> Queue = Started.get_future();
    // Stays valid when P moves into the map, since only the pointer moves and not the publication.
    TPublication* Raw = P.get();
    P->Listener = std::thread([Raw, &Started] {
        Started.set_value(CurrentQueue());
        Raw->Listen();
    });
    P->ListenerQueue = Queue.get();
    std::lock_guard<std::mutex> Guard(Publications().Lock);
    Publications().Windows.emplace(Wnd, std::move(P));
    return true;
}

// The entry leaves the map under the lock, but End runs after the lock is released: joining the
// listener may take a while, and other threads can use the publications meanwhile. A window that
// is not published is left alone.
void UnpublishWindow(HWND Wnd)
{
    std::unique_ptr<TPublication> P;
    {
        std::lock_guard<std::mutex> Guard(Publications().Lock);
        auto Found = Publications().Windows.find(Wnd);
        if (Found == Publications().Windows.end())
            return;
        P = std::move(Found->second);
        Publications().Windows.erase(Found);
    }
    TPublications::End(*P);
}

bool IsWindowPublished(HWND Wnd)
{
    std::lock_guard<std::mutex> Guard(Publications().Lock);
    return Publications().Windows.contains(Wnd);
}
