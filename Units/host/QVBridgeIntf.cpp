/*
 * Keeps one bridge folder for the whole process, builds a bridge's command line and starts the
 * program without a shell. BuildBridgeCommandLine quotes the address so that
 * SplitBridgeCommandLine, which Add uses to make the argument vector, gives it back as one word.
 * Add returns a pidfd for the new process or InvalidBridgeProcess.
 */
#include "Units/host/QVBridgeIntf.h"

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/win/CodePage.h"

extern char** environ;

namespace {
std::mutex BridgeFolderLock;
std::u16string BridgeFolder;
} // namespace

std::u16string GetBridgeFolder()
{
    // The copy is made before the lock is released, so another thread setting the folder cannot
    // disturb it.
    std::lock_guard<std::mutex> Held(BridgeFolderLock);
    return BridgeFolder;
}

void SetBridgeFolder(const std::u16string& Folder)
{
    std::lock_guard<std::mutex> Held(BridgeFolderLock);
    BridgeFolder = Folder;
}

std::u16string BuildBridgeCommandLine(const std::string& Address, bool DpiAware)
{
    std::u16string Line = u" -wrapper -address \"" + Utf8ToUtf16(Address) + u"\"";
    if (DpiAware)
        Line += u" -dpiaware";
    return Line;
}

std::vector<std::string> SplitBridgeCommandLine(const std::u16string& CommandLine)
{
    std::vector<std::string> Words;
    std::u16string Word;
    bool InWord = false, Quoted = false;
    for (char16_t C : CommandLine) {
        // A quote opens a word even when nothing stands inside, so "" yields an empty word;
        // -address "a b" gives the two words -address and a b.
        if (C == u'"') {
            Quoted = !Quoted;
            InWord = true;
        } else if (C == u' ' && !Quoted) {
            if (InWord)
                Words.push_back(Utf16ToUtf8(Word));
            Word.clear();
            InWord = false;
        } else {
            Word += C;
            InWord = true;
        }
    }
    if (InWord)
        Words.push_back(Utf16ToUtf8(Word));
    return Words;
}

TBridgeProcessHandle TBridgeLoaderQueue::Add(const std::u16string& SetFileName, const std::u16string& SetCommandLine,
                                             const TBridgeLoaderQueueProcessStarted& SetOnProcessStarted)
{
    const std::string Program = Utf16ToUtf8(SetFileName);
    std::vector<std::string> Words = SplitBridgeCommandLine(SetCommandLine);
    std::vector<char*> Argv{const_cast<char*>(Program.c_str())};
    // Argv points into Program and Words, so neither may change until posix_spawn has returned.
    for (std::string& W : Words)
        Argv.push_back(W.data());
    Argv.push_back(nullptr);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
    pid_t Pid = -1;
    const bool Spawned = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    if (!Spawned)
        return InvalidBridgeProcess;
    const int Handle = int(syscall(SYS_pidfd_open, Pid, 0));
    if (Handle < 0) {
        // Without a handle nobody could wait for it: it is not left running unseen.
        kill(Pid, SIGKILL);
        // Reaps the killed child, so that no zombie is left; a signal that interrupts the wait
        // only repeats it.
        while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return InvalidBridgeProcess;
    }
    if (SetOnProcessStarted)
        SetOnProcessStarted(SetFileName, Handle);
    return Handle;
}

TBridgeLoaderQueue& BridgeLoader()
{
    static TBridgeLoaderQueue Loader;
    return Loader;
}
