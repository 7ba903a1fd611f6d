/*
 * Exercises windows published under their class name through Unix sockets, from the finding side
 * and from the owning side. TPeer starts a second process that owns a window and writes a line for
 * what reaches it, so a test sends through a proxy and then reads what arrived. Where this process
 * is the owner, the client runs on another thread through WhilePumping, since the owner's thread
 * has to dispatch messages before an answer can come. RawExchange goes round the proxy and writes
 * the frames itself. TSocketFolder has to come before the peer, which inherits the environment as
 * it is at its start.
 */
#include "platform/win/PublicWindows.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/ByteOrder.h"
#include "platform/win/Focus.h"
#include "platform/win/LastError.h"
#include "platform/win/RegisteredMessages.h"
#include "platform/win/WindowFrames.h"
#include "platform/win/WindowProxies.h"
#include "platform/win/WindowSockets.h"
#include "platform/win/WindowTree.h"
#include "platform/win/tests/PublicWindowFixture.h"

extern char** environ;

using namespace wintest;

namespace {

// The test program's second process: owns a published window and reports what reaches it.
class TPeer {
public:
    explicit TPeer(const std::string& ClassName, bool Minimized = false)
    {
        int In[2], Out[2];
        // Close-on-exec keeps the parent's ends out of the child. With its own copy of In[1] the
        // child would hold its input open and never read the end of it. The duplicates made as 0
        // and 1 do not carry the flag.
        if (pipe2(In, O_CLOEXEC) != 0 || pipe2(Out, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipes");
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, In[0], 0);
        posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
        std::vector<std::string> Args{VN_WINDOW_PEER, ClassName};
        if (Minimized)
            Args.push_back("minimized");
        // The pointers lead into the strings of Args, so Args must not grow once this list is
        // built.
        std::vector<char*> Argv;
        for (std::string& A : Args)
            Argv.push_back(A.data());
        Argv.push_back(nullptr);
        if (posix_spawn(&FPid, VN_WINDOW_PEER, &Actions, nullptr, Argv.data(), environ) != 0)
            throw std::runtime_error("cannot start the peer");
        posix_spawn_file_actions_destroy(&Actions);
        // The parent gives up the child's ends: while it held Out[1], Line could not see an end of
        // file after the peer's death.
        close(In[0]);
        close(Out[1]);
        FIn = In[1];
        FOut = Out[0];
    }
    // The peer's input is closed before the wait, which lasts until the process ends. After Kill
    // the id is 0 and there is nothing left to wait for.
    ~TPeer()
    {
        if (FIn >= 0)
            close(FIn);
        if (FPid > 0)
            waitpid(FPid, nullptr, 0);
        close(FOut);
    }
    // The next line it wrote, empty after 10 s without one.
    std::string Line()
    {
        // One read may bring part of a line or several lines, so what follows the first line break
        // stays in FBuffered for the next call. The wait starts again with each chunk, and an end
        // of file also gives the empty string.
        for (;;) {
            if (size_t End = FBuffered.find('\n'); End != std::string::npos) {
                std::string L = FBuffered.substr(0, End);
                FBuffered.erase(0, End + 1);
                return L;
            }
            pollfd P{FOut, POLLIN, 0};
            char Chunk[512];
            ssize_t N = 0;
            if (poll(&P, 1, 10000) <= 0 || (N = read(FOut, Chunk, sizeof Chunk)) <= 0)
                return {};
            FBuffered.append(Chunk, size_t(N));
        }
    }
    std::string State()
    {
        Tell("state");
        return Line();
    }
    void Tell(const std::string& Line)
    {
        const std::string Text = Line + "\n";
        ASSERT_EQ(write(FIn, Text.data(), Text.size()), ssize_t(Text.size()));
    }
    void Kill()
    {
        // Waiting for the killed process means that its sockets are closed when this returns. The
        // id is then cleared so that the destructor does not wait for a process already collected.
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = 0;
    }
private:
    pid_t FPid = 0;
    int FIn = -1;
    int FOut = -1;
    std::string FBuffered;
};

COPYDATASTRUCT Block(uintptr_t Id, const void* Data, size_t Size)
{
    return COPYDATASTRUCT{Id, DWORD(Size), const_cast<void*>(Data)};
}

// A client that writes raw bytes to a socket and reads until the other end hangs up: the
// Results of the answers it got.
std::vector<int64_t> RawExchange(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strcpy(A.sun_path, Path.c_str());
    std::vector<int64_t> Results;
    if (connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0) {
        // The owner may hang up before it has taken a whole refused frame; without MSG_NOSIGNAL
        // that would end the test program with SIGPIPE.
        send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
        // Only the sending half is closed: the owner sees that no more bytes come, while its
        // answers can still be read.
        shutdown(Fd, SHUT_WR);
        std::vector<uint8_t> Answers;
        uint8_t Chunk[64];
        ssize_t N;
        while ((N = recv(Fd, Chunk, sizeof Chunk, 0)) > 0)
            Answers.insert(Answers.end(), Chunk, Chunk + N);
        // An answer takes 12 bytes: a little-endian length of 8 in four bytes, then the Result in
        // eight. With 24 bytes the Results are read at 4 and 16; another length or an incomplete
        // answer ends the list.
        for (size_t At = 0; At + 12 <= Answers.size() && GetLE32(&Answers[At]) == 8; At += 12)
            Results.push_back(int64_t(GetLE64(&Answers[At + 4])));
    }
    close(Fd);
    return Results;
}

// Runs Client on another thread while this one pumps, as the owner's GUI thread does.
template <typename T>
T WhilePumping(std::function<T()> Client)
{
    std::future<T> Result = std::async(std::launch::async, Client);
    // A wait of zero seconds only asks whether the client is done. Blocking here would stall both
    // threads, as the client may be waiting for an answer that this thread has to give.
    PumpUntil([&] { return Result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return Result.get();
}

std::vector<uint8_t> CopyDataFrame(uint64_t Id, const std::string& Bytes)
{
    wincore::TFrameRequest R;
    R.Kind = wincore::TFrameRequest::CopyData;
    R.DataId = Id;
    R.Bytes.assign(Bytes.begin(), Bytes.end());
    return wincore::EncodeRequest(R);
}

} // namespace

TEST(PublicWindows, AWindowPublishedInAnotherProcessIsFoundAndAnswers)
{
    TSocketFolder Folder;
    TPeer Peer("PeerMainForm");
    ASSERT_EQ(Peer.Line(), "published");

    const HWND Proxy = FindWindow("PeerMainForm");
    ASSERT_NE(Proxy, nullptr);
    EXPECT_TRUE(IsWindow(Proxy));
    EXPECT_EQ(GetParent(Proxy), nullptr);
    EXPECT_EQ(FindWindow("PeerMainForm"), Proxy);
    EXPECT_EQ(FindWindow("PeerMainForm", u"peer"), nullptr); // titles of other processes are not known
    EXPECT_EQ(FindWindow("NoSuchForm"), nullptr);

    // A project as UTF-16 with its terminator, a sample name as 8-bit text, a browser path
    // without a trailing zero: each arrives with the length it was sent with.
    const std::u16string Project = u"/songs/\u00e9t\u00e9.vnp";
    // The project has 14 characters; with the terminator that is 15 units of 2 bytes, the 30 in
    // the expected line.
    const struct {
        uintptr_t Id;
        std::string Bytes;
        std::string Seen;
    } Cases[] = {
        {10, std::string(reinterpret_cast<const char*>(Project.c_str()), 2 * (Project.size() + 1)),
         "copydata 10 30 2f0073006f006e00670073002f00e9007400e9002e0076006e0070000000"},
        {1, std::string("kick.wav\0", 9), "copydata 1 9 6b69636b2e77617600"},
        {11, "/lib", "copydata 11 4 2f6c6962"},
    };
    for (const auto& C : Cases) {
        COPYDATASTRUCT Data = Block(C.Id, C.Bytes.data(), C.Bytes.size());
        // A stale error is planted so that ERROR_SUCCESS afterwards shows that the send itself
        // reset it.
        SetLastError(ERROR_TIMEOUT);
        EXPECT_EQ(SendMessage(Proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data)), LRESULT(C.Id + 1000));
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_EQ(Peer.Line(), C.Seen);
    }

    // Registered messages go by name: the peer registered other names first, so its number
    // for the same name differs.
    RegisterWindowMessage(u"a name of this test's own");
    const UINT Transport = RegisterWindowMessage(u"Velvona transport");
    EXPECT_EQ(SendMessage(Proxy, Transport, 7, -3), 67);
    EXPECT_EQ(Peer.Line(), "transport 7 -3");
    EXPECT_EQ(SendMessage(Proxy, RegisterWindowMessage(u"nothing the peer knows"), 1, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // This message is not carried to the other process. The result is the same 0 as for the name
    // the peer does not know, so the last error is what tells the two cases apart.
    EXPECT_EQ(SendMessage(Proxy, WM_USER, 1, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(PostMessage(Proxy, WM_COPYDATA, 0, 0));
}

TEST(PublicWindows, TheOwnerRestoresAndRaisesItsWindowWhenAsked)
{
    TSocketFolder Folder;
    TPeer Peer("PeerMinimizedForm", true);
    ASSERT_EQ(Peer.Line(), "published");
    EXPECT_EQ(Peer.State(), "state iconic=1 foreground=0 raises=0");

    const HWND Proxy = FindWindow("PeerMinimizedForm");
    ASSERT_NE(Proxy, nullptr);
    EXPECT_TRUE(SetForegroundWindow(Proxy));
    EXPECT_EQ(Peer.State(), "state iconic=0 foreground=1 raises=1");
    EXPECT_TRUE(ShowWindow(Proxy, SW_RESTORE)); // it was visible
    // The window was no longer iconic, yet the request still counts as a raise: 1 becomes 2.
    EXPECT_EQ(Peer.State(), "state iconic=0 foreground=1 raises=2");
    EXPECT_FALSE(ShowWindow(Proxy, SW_HIDE));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(PublicWindows, AKilledOwnersSocketIsTakenOverAndUnpublishingRemovesIt)
{
    TSocketFolder Folder;
    const std::string Socket = Folder.SocketOf("CrashingForm");
    {
        TPeer Peer("CrashingForm");
        ASSERT_EQ(Peer.Line(), "published");
        const HWND Proxy = FindWindow("CrashingForm");
        ASSERT_NE(Proxy, nullptr);
        // SIGKILL leaves the peer no chance to remove its socket, so the file stays behind with
        // nobody listening, which is the state the rest of the test starts from.
        Peer.Kill();
        ASSERT_TRUE(std::filesystem::exists(Socket));
        EXPECT_EQ(FindWindow("CrashingForm"), nullptr);
        // The proxy was found while the owner lived. Sending through it reports an invalid handle
        // rather than a timeout, and from then on the proxy is no window.
        COPYDATASTRUCT Data = Block(10, "x", 1);
        EXPECT_EQ(SendMessage(Proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data)), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_FALSE(IsWindow(Proxy));
    }
    struct stat Mode;
    ASSERT_EQ(stat((Folder.Temp.Folder + "/velvona").c_str(), &Mode), 0);
    EXPECT_EQ(Mode.st_mode & 0777, 0700u);

    // The dead peer's file is still in place here, so publishing has to replace it.
    TPublicWindow Owner("CrashingForm", nullptr);
    ASSERT_TRUE(RegisterPublicClass("CrashingForm"));
    ASSERT_TRUE(PublishWindow(Owner.Wnd));
    EXPECT_TRUE(wincore::SocketAnswers(Socket));
    UnpublishWindow(Owner.Wnd);
    EXPECT_FALSE(std::filesystem::exists(Socket));

    ASSERT_TRUE(PublishWindow(Owner.Wnd));
    // Destroying a published window has to unpublish it without a call to UnpublishWindow.
    DestroyWindow(Owner.Wnd);
    EXPECT_FALSE(IsWindowPublished(Owner.Wnd));
    EXPECT_FALSE(std::filesystem::exists(Socket));
}

TEST(PublicWindows, TheFirstToPublishOwnsTheName)
{
    TSocketFolder Folder;
    TPublicWindow Owner("SharedForm", nullptr);
    ASSERT_TRUE(RegisterPublicClass("SharedForm"));
    ASSERT_TRUE(PublishWindow(Owner.Wnd));
    TPeer Peer("SharedForm");
    // Pumping keeps this window's thread serving while the peer tries the name.
    EXPECT_EQ(WhilePumping<std::string>([&] { return Peer.Line(); }), "unpublished");
    // The peer's failed attempt must leave the owner's socket file in place.
    EXPECT_TRUE(std::filesystem::exists(Folder.SocketOf("SharedForm")));

    // Only windows of public classes, and only once published, listen.
    TPublicWindow Plain("PlainForm", nullptr);
    EXPECT_FALSE(PublishWindow(Plain.Wnd));
    // A name without a window class is refused, so the tests here create their window before they
    // call RegisterPublicClass.
    EXPECT_FALSE(RegisterPublicClass("NeverRegisteredForm"));
}

TEST(PublicWindows, OfTwoCopiesStartedTogetherOneOwnsTheName)
{
    TSocketFolder Folder;
    TPeer First("TwinForm"), Second("TwinForm");
    std::vector<std::string> Said{First.Line(), Second.Line()};
    // Which copy wins depends on scheduling, so the answers are sorted before they are compared.
    std::sort(Said.begin(), Said.end());
    EXPECT_EQ(Said, (std::vector<std::string>{"published", "unpublished"}));
}

TEST(PublicWindows, BadFramesAndOtherUsersNeverReachTheWindow)
{
    TSocketFolder Folder;
    int CopyData = 0;
    // The answer tells which block was handled: id 1 with 3 bytes gives 103, id 2 with none gives
    // 200. CopyData counts the blocks that got as far as the window.
    TPublicWindow Owner("GuardedForm", [&](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
        if (M != WM_COPYDATA)
            return DefWindowProc(W, M, WP, LP);
        ++CopyData;
        const auto& Data = *reinterpret_cast<const COPYDATASTRUCT*>(LP);
        return LRESULT(Data.dwData * 100 + Data.cbData);
    });
    ASSERT_TRUE(RegisterPublicClass("GuardedForm"));
    ASSERT_TRUE(PublishWindow(Owner.Wnd));
    const std::string Socket = Folder.SocketOf("GuardedForm");

    // The length field agrees with the buffer, 66560 bytes less the 4 of the field itself, so no
    // byte is missing and the frame is to be refused for its size.
    std::vector<uint8_t> Oversized(65 * 1024, 0);
    PutLE32(Oversized.data(), 65 * 1024 - 4);
    Oversized[4] = 1;
    std::vector<uint8_t> ShortBody = CopyDataFrame(10, "abcdef");
    // Behind the 4 bytes of frame length come one byte of kind and eight of id, which puts the
    // block's own size at offset 13.
    PutLE32(ShortBody.data() + 4 + 9, 7); // the block claims a byte more than the frame holds
    std::vector<uint8_t> Truncated = CopyDataFrame(10, "abcdef");
    // The length field still counts the two bytes cut off; RawExchange closes its sending half, so
    // the owner learns that they will not come.
    Truncated.resize(Truncated.size() - 2);
    std::vector<uint8_t> UnknownKind = CopyDataFrame(10, "abcdef");
    UnknownKind[4] = 9;
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
    } Refused[] = {{"65 KiB", Oversized}, {"short body", ShortBody}, {"truncated", Truncated}, {"unknown kind", UnknownKind}};
    using TResults = std::vector<int64_t>;
    // An empty list means that the connection ended without an answer.
    for (const auto& C : Refused)
        EXPECT_EQ(WhilePumping<TResults>([&] { return RawExchange(Socket, C.Bytes); }), TResults{}) << C.Name;

    // Both ends check: the owner serves no other user, and a sender trusts no other user's socket.
    wincore::SetExpectedPeerUid(getuid() + 1);
    // Expecting the next user id makes this process a stranger to itself in both roles, so no
    // second account is needed.
    EXPECT_EQ(WhilePumping<TResults>([&] { return RawExchange(Socket, CopyDataFrame(10, "abc")); }), TResults{});
    EXPECT_EQ(wincore::FindPublishedWindow("GuardedForm"), nullptr);
    // The default has to be back before the good frames below, or they would be refused as well.
    wincore::SetExpectedPeerUid(std::nullopt);
    EXPECT_EQ(CopyData, 0);

    // The listener goes on serving good frames, two in a row on one connection too.
    std::vector<uint8_t> Two = CopyDataFrame(1, "abc");
    // A block without data is valid and must be answered like any other.
    const std::vector<uint8_t> Second = CopyDataFrame(2, "");
    Two.insert(Two.end(), Second.begin(), Second.end());
    EXPECT_EQ(WhilePumping<TResults>([&] { return RawExchange(Socket, Two); }), (TResults{103, 200}));
    EXPECT_EQ(CopyData, 2);
}

TEST(PublicWindows, AnOwnerThatNeverAnswersTimesTheSenderOut)
{
    TSocketFolder Folder;
    // A socket that takes connections and never reads them.
    const std::string Path = wincore::ClassSocketPath("SilentForm", true);
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un A{};
    A.sun_family = AF_UNIX;
    std::strcpy(A.sun_path, Path.c_str());
    ASSERT_EQ(bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
    // Listening is enough: the kernel completes connections into the backlog and buffers what is
    // sent, so the sender gets through and then waits for an answer that nobody writes.
    ASSERT_EQ(listen(Fd, 4), 0);

    const HWND Proxy = FindWindow("SilentForm");
    ASSERT_NE(Proxy, nullptr);
    COPYDATASTRUCT Data = Block(10, "song", 4);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendMessage(Proxy, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Data)), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // The lower bound shows that the sender waited its full time and did not give up early on some
    // other error.
    EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(ProxyReplyTimeoutMs));
    EXPECT_TRUE(IsWindow(Proxy)); // a slow owner is still there
    close(Fd);
}
