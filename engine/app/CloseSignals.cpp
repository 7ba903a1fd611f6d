/*
 * Turns SIGINT and SIGTERM into a WM_CLOSE posted to the main window, by way of a pipe. The signal
 * handler writes one byte into it, and a watcher thread blocked on the other end posts the
 * message. The destructor writes a different byte to end that thread, then closes the pipe.
 */
#include "engine/app/CloseSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/win/Messages.h"

namespace {

// The handler may only write: the watcher thread does the rest.
std::atomic<int> SignalPipe{-1};
constexpr char StopWatching = 0;
constexpr char CloseAsked = 1;

void OnCloseSignal(int)
{
    // write can change errno, which the interrupted code may be about to read.
    const int Saved = errno;
    const char Byte = CloseAsked;
    if (const int Fd = SignalPipe.load(); Fd >= 0)
        [[maybe_unused]] ssize_t N = write(Fd, &Byte, 1);
    errno = Saved;
}

} // namespace

TCloseSignals::TCloseSignals(HWND MainWindow)
{
    if (pipe2(FPipe, O_CLOEXEC) != 0)
        return;
    SignalPipe = FPipe[1];
    struct sigaction Action {};
    Action.sa_handler = OnCloseSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, &FOldInt);
    sigaction(SIGTERM, &Action, &FOldTerm);
    FWatcher = std::thread([this, MainWindow] { Watch(MainWindow); });
    // The program holds them during its start; one that came meanwhile is handled now.
    sigset_t Held;
    sigemptyset(&Held);
    sigaddset(&Held, SIGINT);
    sigaddset(&Held, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &Held, nullptr);
}

TCloseSignals::~TCloseSignals()
{
    if (FPipe[0] < 0)
        return;
    // The old actions return first, and the join comes before the close because the watcher reads
    // FPipe[0] until the stop byte reaches it.
    sigaction(SIGINT, &FOldInt, nullptr);
    sigaction(SIGTERM, &FOldTerm, nullptr);
    SignalPipe = -1;
    const char Byte = StopWatching;
    [[maybe_unused]] ssize_t N = write(FPipe[1], &Byte, 1);
    FWatcher.join();
    close(FPipe[0]);
    close(FPipe[1]);
}

void TCloseSignals::Watch(HWND MainWindow)
{
    char Byte;
    for (;;) {
        const ssize_t N = read(FPipe[0], &Byte, 1);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0 || Byte == StopWatching)
            return;
        PostMessage(MainWindow, WM_CLOSE, 0, 0);
    }
}
