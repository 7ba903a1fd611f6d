/*
 * Runs the probe program for one plugin file and turns whatever happens to it into scan results.
 * RunProbeChild starts the child, collects its answer from a pipe and reaps it; RunProbeProgram
 * then judges how it ended and decodes the answer only after a normal exit. One deadline covers
 * both the reading and the wait for the exit. The time limit is the only state shared between
 * runs.
 */
#include "Units/host/ProbeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

#include "Units/base/x32x64.h"
#include "Units/host/ProbeAnswer.h"
#include "platform/win/CodePage.h"

extern char** environ;

namespace {

using TProbeClock = std::chrono::steady_clock;

// The probe program writes its answer to this descriptor; nothing else of ours is inherited.
constexpr int ProbeAnswerFd = 3;

std::atomic<int32_t> ProbeTimeLimitSeconds{10};

// Never negative, because poll takes a negative timeout as "wait for ever".
int ProbeMillisecondsLeft(TProbeClock::time_point Deadline)
{
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TProbeClock::now()).count();
    return Left > 0 ? int(Left) : 0;
}

// Status is meaningful only when Started is true and the child has been reaped.
struct TProbeChildRun {
    bool Started = false;
    bool TimedOut = false;
    bool Oversized = false;
    int Status = 0;
    std::string Answer;
};

pid_t SpawnProbeProgram(const std::string& Program, const char* FormatArg, const std::string& File, int WriteEnd)
{
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The actions run in the order added. The copy made by dup2 does not inherit close-on-exec, so
    // descriptor 3 stays open in the child.
    posix_spawn_file_actions_adddup2(&Actions, WriteEnd, ProbeAnswerFd);
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    // Closes 4 and up in the child, so descriptors opened elsewhere without close-on-exec do not
    // leak into it either.
    posix_spawn_file_actions_addclosefrom_np(&Actions, ProbeAnswerFd + 1);
    char* Argv[] = {const_cast<char*>(Program.c_str()), const_cast<char*>(FormatArg), const_cast<char*>(File.c_str()), nullptr};
    pid_t Pid = -1;
    if (posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv, environ) != 0)
        Pid = -1;
    posix_spawn_file_actions_destroy(&Actions);
    return Pid;
}

// Waits for the child until the deadline, killing it then; the child is always reaped.
void ReapProbeChild(pid_t Pid, TProbeClock::time_point Deadline, TProbeChildRun& Run)
{
    // A process descriptor becomes readable when the process ends, which gives a wait with a time
    // limit; waitpid has none.
    const int PidFd = int(syscall(SYS_pidfd_open, Pid, 0));
    if (PidFd >= 0) {
        pollfd P{PidFd, POLLIN, 0};
        if (!Run.TimedOut && poll(&P, 1, ProbeMillisecondsLeft(Deadline)) == 0)
            Run.TimedOut = true;
        close(PidFd);
    }
    // Comes before waitpid: until the child is reaped its process ID cannot be given to another
    // process, so the signal reaches the right one.
    if (Run.TimedOut || Run.Oversized)
        kill(Pid, SIGKILL);
    while (waitpid(Pid, &Run.Status, 0) < 0 && errno == EINTR) {
    }
}

TProbeChildRun RunProbeChild(const std::string& Program, const char* FormatArg, const std::string& File)
{
    TProbeChildRun Run;
    int Pipe[2];
    if (pipe2(Pipe, O_CLOEXEC) != 0)
        return Run;
    // Kept above the answer's descriptor, so that its dup2 always clears close-on-exec.
    const int WriteEnd = fcntl(Pipe[1], F_DUPFD_CLOEXEC, ProbeAnswerFd + 1);
    close(Pipe[1]);
    const pid_t Pid = WriteEnd >= 0 ? SpawnProbeProgram(Program, FormatArg, File, WriteEnd) : -1;
    // The parent's copy must go, or the read below would never see the end of the pipe and every
    // probe would run into its time limit.
    if (WriteEnd >= 0)
        close(WriteEnd);
    if (Pid < 0) {
        close(Pipe[0]);
        return Run;
    }
    Run.Started = true;
    const auto Deadline = TProbeClock::now() + std::chrono::seconds(ProbeTimeLimitSeconds.load());
    for (;;) {
        pollfd P{Pipe[0], POLLIN, 0};
        const int Ready = poll(&P, 1, ProbeMillisecondsLeft(Deadline));
        if (Ready < 0 && errno == EINTR)
            continue;
        // Zero means the deadline has passed; a poll error other than an interruption is treated
        // the same way.
        if (Ready <= 0) {
            Run.TimedOut = true;
            break;
        }
        char Chunk[16384];
        const ssize_t N = read(Pipe[0], Chunk, sizeof Chunk);
        if (N < 0 && errno == EINTR)
            continue;
        // Zero bytes means that all write ends are closed. The child may still be running then, so
        // its exit is awaited separately.
        if (N <= 0)
            break;
        // Tested before appending, so the kept answer never exceeds 1048576 bytes.
        if (Run.Answer.size() + size_t(N) > MaxProbeAnswerBytes) {
            Run.Oversized = true;
            break;
        }
        Run.Answer.append(Chunk, size_t(N));
    }
    // Closed before the wait, so a child still writing gets an error or SIGPIPE instead of
    // blocking on a full pipe.
    close(Pipe[0]);
    ReapProbeChild(Pid, Deadline, Run);
    return Run;
}

} // namespace

// Zero and negative values become 1 second.
void SetProbeTimeLimit(int32_t Seconds) { ProbeTimeLimitSeconds = Seconds > 0 ? Seconds : 1; }
int32_t ProbeTimeLimit() { return ProbeTimeLimitSeconds; }

std::u16string ProbeProgramPath(const std::u16string& ProgramFolder)
{
    // The folder must already end in a separator, since none is added.
    return ProgramFolder + u"System/Tools/Bridge/64bit/PluginProbe";
}

bool RunProbeProgram(const std::u16string& ProgramPath, TProbeFormat Format, const std::u16string& FileName,
                     std::vector<TPluginScanResult>& Results, const TProbeLogEvent& OnLog)
{
    const int32_t BaseClass = Format == pfVST3 ? 8 : 0;
    const TProbeChildRun Run = RunProbeChild(Utf16ToUtf8(ProgramPath), Format == pfVST3 ? "vst3" : "vst2", Utf16ToUtf8(FileName));
    TProbeAnswer Answer;
    std::u16string Failure;
    // The timeout is tested before the signal, because a child killed for overrunning also ends by
    // a signal and would be reported as a crash.
    if (!Run.Started)
        Failure = u"cannot start the probe program";
    else if (Run.TimedOut)
        Failure = u"no answer in " + Utf8ToUtf16(std::to_string(ProbeTimeLimitSeconds.load())) + u" s";
    else if (WIFSIGNALED(Run.Status))
        Failure = u"crashed (signal " + Utf8ToUtf16(std::to_string(WTERMSIG(Run.Status))) + u")";
    else if (Run.Oversized || !WIFEXITED(Run.Status) || WEXITSTATUS(Run.Status) != 0 ||
             !DecodeProbeAnswer(Run.Answer, FileName, BaseClass, Answer))
        Failure = u"invalid answer";
    if (Failure.empty()) {
        if (OnLog)
            for (const std::u16string& Line : Answer.Log)
                OnLog(Line);
        // Added to what the caller already has. The probe may answer "not ok" and still bring
        // results.
        Results.insert(Results.end(), Answer.Results.begin(), Answer.Results.end());
        return Answer.Ok;
    }
    if (OnLog)
        OnLog(ProbeExceptionPrefix + Failure);
    TPluginScanResult R;
    // No answer tells the bitness here, so it is read from the file itself; 2 is the ELF class for
    // 64-bit.
    R.Init(FileName, GetELFMachineBits(FileName) == 2, BaseClass);
    R.Flags |= srfError;
    Results.push_back(std::move(R));
    return false;
}
