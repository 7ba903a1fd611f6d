/*
 * Finds the socket path of a window class, connects to it, and moves bytes over non-blocking Unix
 * sockets under a deadline. ClassSocketPath builds the path; ConnectSocket turns a path into a
 * descriptor and hands it back only once the peer's user id matches ExpectedPeerUid. WriteAll and
 * ReadFrame then try the socket first and wait in poll only when it has no room or no data.
 * Deadlines are absolute times, so retries and partial transfers share one time budget.
 */
#include "platform/win/WindowSockets.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win/TempPath.h"

namespace wincore {

namespace {

// -1: this process's user.
std::atomic<int64_t> GExpectedUid{-1};

std::string SocketFolder(bool Make)
{
    std::string Base;
    // Only an absolute path is taken: a relative one would name a different folder in each
    // process, depending on its working directory.
    if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && Runtime[0] == '/')
        Base = Runtime;
    else
        Base = GetTempPath();
    if (Base.back() != '/')
        Base += '/';
    const std::string Folder = Base + "velvona";
    if (Make)
        return MakePrivateFolder(Folder) ? Folder : std::string();
    // Looking only: a folder that is missing or not private has no socket of ours.
    struct stat St;
    // lstat looks at the entry itself, so a symbolic link fails S_ISDIR even when it leads to a
    // directory. Mode 0700 passes the 077 mask, 0750 does not.
    return lstat(Folder.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == getuid() && (St.st_mode & 077) == 0
               ? Folder
               : std::string();
}

bool Address(const std::string& Path, sockaddr_un& A)
{
    std::memset(&A, 0, sizeof A);
    A.sun_family = AF_UNIX;
    if (Path.empty() || Path.size() >= sizeof A.sun_path)
        return false;
    std::memcpy(A.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

int MillisecondsLeft(TDeadline Deadline)
{
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left counts as 0, so poll looks once without waiting. The upper
    // clamp keeps a far deadline from becoming a negative int, which poll takes as no limit.
    return Left.count() <= 0 ? 0 : int(std::min<int64_t>(Left.count(), INT32_MAX));
}

// False on a time-out.
bool WaitFor(int Fd, short Events, TDeadline Deadline)
{
    for (;;) {
        pollfd P{Fd, Events, 0};
        const int N = poll(&P, 1, MillisecondsLeft(Deadline));
        if (N > 0)
            return true;
        if (N == 0)
            return false;
        if (errno != EINTR)
            return true; // the call that follows reports it
    }
}

} // namespace

bool ValidSocketName(const std::string& ClassName)
{
    // The length 2 is what puts the zero byte into the search set; a plain literal would end
    // before it. Either character would make the path name something else.
    return !ClassName.empty() && ClassName != "." && ClassName != ".." &&
           ClassName.find_first_of(std::string("/\0", 2)) == std::string::npos && ClassName.size() <= 64;
}

std::string ClassSocketPath(const std::string& ClassName, bool Make)
{
    if (!ValidSocketName(ClassName))
        return {};
    const std::string Folder = SocketFolder(Make);
    if (Folder.empty())
        return {};
    std::string Path = Folder + "/" + ClassName;
    sockaddr_un A;
    return Address(Path, A) ? Path : std::string();
}

uid_t ExpectedPeerUid()
{
    const int64_t Uid = GExpectedUid.load();
    return Uid < 0 ? getuid() : uid_t(Uid);
}

void SetExpectedPeerUid(std::optional<uid_t> Uid)
{
    GExpectedUid = Uid ? int64_t(*Uid) : -1;
}

bool PeerIsExpected(int Fd)
{
    ucred Cred{};
    socklen_t Size = sizeof Cred;
    return getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &Cred, &Size) == 0 && Size == sizeof Cred &&
           Cred.uid == ExpectedPeerUid();
}

int ConnectSocket(const std::string& Path, TDeadline Deadline, bool& TimedOut)
{
    TimedOut = false;
    sockaddr_un A;
    if (!Address(Path, A))
        return -1;
    const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        return -1;
    int Result = connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A);
    // A listener whose backlog is full makes us wait for room, up to the deadline.
    while (Result != 0 && errno == EAGAIN && MillisecondsLeft(Deadline) > 0) {
        poll(nullptr, 0, 5);
        Result = connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A);
    }
    if (Result != 0) {
        // errno is read before close, which may overwrite it.
        TimedOut = errno == EAGAIN;
        close(Fd);
        return -1;
    }
    if (!PeerIsExpected(Fd)) {
        close(Fd);
        return -1;
    }
    return Fd;
}

bool SocketAnswers(const std::string& Path)
{
    bool TimedOut = false;
    const int Fd = ConnectSocket(Path, std::chrono::steady_clock::now() + std::chrono::seconds(1), TimedOut);
    if (Fd >= 0)
        close(Fd);
    // A time-out means the backlog stayed full, so somebody does listen there.
    return Fd >= 0 || TimedOut;
}

TIoResult WriteAll(int Fd, const std::vector<uint8_t>& Bytes, TDeadline Deadline)
{
    size_t Done = 0;
    while (Done < Bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return here instead of a SIGPIPE, which by
        // default ends the process.
        const ssize_t N = send(Fd, Bytes.data() + Done, Bytes.size() - Done, MSG_NOSIGNAL);
        if (N > 0) {
            Done += size_t(N);
            continue;
        }
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0 && errno != EAGAIN)
            return TIoResult::Closed;
        if (!WaitFor(Fd, POLLOUT, Deadline))
            return TIoResult::TimedOut;
    }
    return TIoResult::Done;
}

TReadStep ReadAvailable(int Fd, TFrameReader& Reader)
{
    uint8_t Chunk[4096];
    for (;;) {
        // Peeks first and takes only what the frame uses, so that a next frame stays queued.
        const ssize_t N = recv(Fd, Chunk, sizeof Chunk, MSG_PEEK);
        if (N == 0)
            return TReadStep::Closed;
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN ? TReadStep::NeedMore : TReadStep::Closed;
        }
        size_t Used = 0;
        const TFrameReader::TState State = Reader.Feed(Chunk, size_t(N), Used);
        // Takes exactly the Used bytes that were peeked. With 100 bytes queued and a frame that
        // ends after 60, 40 stay for the next frame.
        if (State == TFrameReader::Bad || recv(Fd, Chunk, Used, 0) != ssize_t(Used))
            return TReadStep::Closed;
        if (State == TFrameReader::Complete)
            return TReadStep::Complete;
    }
}

TIoResult ReadFrame(int Fd, TFrameReader& Reader, TDeadline Deadline)
{
    for (;;) {
        switch (ReadAvailable(Fd, Reader)) {
        case TReadStep::Complete:
            return TIoResult::Done;
        case TReadStep::Closed:
            return TIoResult::Closed;
        case TReadStep::NeedMore:
            // NeedMore is returned only once the queue is empty, so this wait does not sleep on
            // bytes already received.
            if (!WaitFor(Fd, POLLIN, Deadline))
                return TIoResult::TimedOut;
        }
    }
}

} // namespace wincore
