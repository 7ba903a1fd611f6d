#pragma once
// Runs a piece of a test in a child process with a deadline, as plugins that may crash or hang
// are run: the child's crash, hang or exit is reported, never suffered by the test.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace vntest {

struct TChildEnd {
    bool TimedOut = false; // killed at the deadline
    int ExitCode = -1;     // when it exited
    int Signal = 0;        // when a signal ended it
    std::string Output;    // what it reported through ChildSay
};

// A line the child reports to the test.
inline void ChildSay(int Fd, const std::string& Line)
{
    const std::string Text = Line + "\n";
    [[maybe_unused]] const ssize_t Written = write(Fd, Text.data(), Text.size());
}

// Body runs in a forked child, faults at their default action (a crash ends the child by its
// signal, not through a sanitizer's report); an exception leaving it is reported and exits 3.
inline TChildEnd RunInChild(const std::function<void(int Fd)>& Body, int DeadlineMs)
{
    TChildEnd End;
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return End;
    const pid_t Pid = fork();
    if (Pid == 0) {
        close(Pipe[0]);
        struct sigaction Default {};
        Default.sa_handler = SIG_DFL;
        for (int Signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            sigaction(Signal, &Default, nullptr);
        try {
            Body(Pipe[1]);
        } catch (const std::exception& E) {
            ChildSay(Pipe[1], std::string("exception: ") + E.what());
            _exit(3);
        }
        _exit(0);
    }
    close(Pipe[1]);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
    for (;;) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
        pollfd P{Pipe[0], POLLIN, 0};
        if (Left.count() <= 0 || poll(&P, 1, int(Left.count())) == 0) {
            End.TimedOut = true;
            kill(Pid, SIGKILL);
            break;
        }
        char Chunk[4096];
        const ssize_t N = read(Pipe[0], Chunk, sizeof Chunk);
        if (N <= 0)
            break; // the child is gone, or closed its end on its way out
        End.Output.append(Chunk, size_t(N));
    }
    close(Pipe[0]);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    if (!End.TimedOut) {
        if (WIFEXITED(Status))
            End.ExitCode = WEXITSTATUS(Status);
        else if (WIFSIGNALED(Status))
            End.Signal = WTERMSIG(Status);
    }
    return End;
}

} // namespace vntest
