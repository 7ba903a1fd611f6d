/*
 * Starts a helper program with pipes as its standard input and output and talks to it in lines of
 * text. Send writes a command, Answer collects output until a full line is there, and Ask does one
 * after the other. Answers carry no mark of their command, so a test that uses Send must take that
 * answer before it asks anything else.
 */
#pragma once
// The other process of the pipe and bridge tests (tests/programs), driven one command a line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace vntest {

class TIPCPeer {
public:
    explicit TIPCPeer(const char* Program = VN_IPC_PEER, const std::vector<std::string>& Args = {})
    {
        int In[2], Out[2];
        // Close-on-exec keeps this side's pipe ends out of the child. If the child inherited the
        // writing end of its own input, it would never see that input end. The copies made on
        // descriptors 0 and 1 do not carry the flag and stay open.
        if (pipe2(In, O_CLOEXEC) != 0 || pipe2(Out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, In[0], 0);
        posix_spawn_file_actions_adddup2(&Actions, Out[1], 1);
        std::vector<std::string> Words{Program};
        Words.insert(Words.end(), Args.begin(), Args.end());
        std::vector<char*> Argv;
        // Argv points into the strings of Words, so it is filled only once Words is complete, and
        // Words must stay unchanged until the spawn.
        for (std::string& Word : Words)
            Argv.push_back(Word.data());
        Argv.push_back(nullptr);
        if (posix_spawn(&FPid, Program, &Actions, nullptr, Argv.data(), environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        // With the child's ends closed here, the child holds the last writing end of its output,
        // and its death shows as end of file in Answer.
        close(In[0]);
        close(Out[1]);
        FIn = In[1];
        FOut = Out[0];
    }
    ~TIPCPeer()
    {
        close(FIn); // the peer ends at the end of its input
        close(FOut);
        if (FPid > 0)
            waitpid(FPid, nullptr, 0);
    }
    TIPCPeer(const TIPCPeer&) = delete;
    TIPCPeer& operator=(const TIPCPeer&) = delete;

    void Send(const std::string& Command)
    {
        const std::string Line = Command + "\n";
        // A dead peer shows in the answer that never comes.
        [[maybe_unused]] const ssize_t Sent = write(FIn, Line.data(), Line.size());
    }
    // The next answer line; none when it has not come within Ms.
    std::optional<std::string> Answer(int Ms = 20000)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
        for (;;) {
            // Looks in the buffer before waiting, since one read may bring several lines and the
            // rest must serve later calls.
            if (const size_t End = FBuffered.find('\n'); End != std::string::npos) {
                std::string Line = FBuffered.substr(0, End);
                FBuffered.erase(0, End + 1);
                return Line;
            }
            // The time left is worked out anew on each turn, so output arriving in pieces does not
            // extend the deadline.
            const auto Left =
                std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
            pollfd P{FOut, POLLIN, 0};
            if (Left.count() <= 0 || poll(&P, 1, int(Left.count())) <= 0)
                return std::nullopt;
            char Chunk[8192];
            const ssize_t N = read(FOut, Chunk, sizeof Chunk);
            if (N <= 0)
                return std::nullopt;
            FBuffered.append(Chunk, size_t(N));
        }
    }
    std::string Ask(const std::string& Command)
    {
        Send(Command);
        return Answer().value_or("no answer");
    }
    // Sends nothing after this.
    void Kill()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
            // Tells the destructor that the process is already reaped, so it does not wait for
            // that id again.
            FPid = -1;
        }
    }

private:
    pid_t FPid = -1;
    int FIn = -1, FOut = -1;
    std::string FBuffered;
};

// What the peer's "write LENGTH FIRST" sends, as "read" answers it.
inline std::string PeerBytes(size_t Length, unsigned First)
{
    static const char* Digits = "0123456789abcdef";
    std::string Hex;
    for (size_t I = 0; I < Length; ++I) {
        // The values wrap at 256: with First 7, the byte at index 249 is 0.
        const uint8_t B = uint8_t(First + I);
        Hex += Digits[B >> 4];
        Hex += Digits[B & 15];
    }
    return Hex;
}

} // namespace vntest
