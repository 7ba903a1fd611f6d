#pragma once
// The program run as a user runs it: its own process, started from a folder, with an empty
// settings home, temporary and runtime folders of its own and null audio; waited for by pid.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/TempFolder.h"

extern char** environ;

namespace programtest {

namespace fs = std::filesystem;

// Folders shared by the runs of one test.
struct TUserFolders {
    TUserFolders()
    {
        for (const char* Sub : {"home", "tmp", "run", "work/rel"})
            fs::create_directories(Root.Slashed() + Sub);
        fs::permissions(Root.Slashed() + "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    std::string Path(const std::string& Sub) const { return Root.Slashed() + Sub; }
    // What the run leaves behind: its session folders and its window's socket.
    bool TempEmpty() const { return !fs::exists(Path("tmp/Quorvane")) || fs::is_empty(Path("tmp/Quorvane")); }
    bool SocketsGone() const
    {
        std::error_code E;
        for (const fs::directory_entry& Entry : fs::directory_iterator(Path("run/velvona"), E))
            if (Entry.is_socket())
                return false;
        return true;
    }
    vntest::TTempFolder Root;
};

class TProgramRun {
public:
    TProgramRun(const TUserFolders& Folders, const std::vector<std::string>& Args, const std::string& Folder,
                const std::vector<std::string>& Extra = {})
    {
        // Extra's entries win over the defaults and over this process's own.
        std::vector<std::string> Env(Extra.begin(), Extra.end());
        const auto Unset = [&Env](const std::string& Entry) {
            const std::string Name = Entry.substr(0, Entry.find('=') + 1);
            return std::none_of(Env.begin(), Env.end(), [&Name](const std::string& E) { return E.starts_with(Name); });
        };
        for (char** E = environ; *E; ++E) {
            const std::string Entry = *E;
            if (!Entry.starts_with("VELVONA_") && !Entry.starts_with("TMPDIR=") && !Entry.starts_with("XDG_RUNTIME_DIR=") &&
                Unset(Entry))
                Env.push_back(Entry);
        }
        for (const std::string& E : {"VELVONA_HOME=" + Folders.Path("home/"), "TMPDIR=" + Folders.Path("tmp"),
                                     "XDG_RUNTIME_DIR=" + Folders.Path("run"), std::string("VELVONA_AUDIO=null")})
            if (Unset(E))
                Env.push_back(E);
        std::vector<std::string> Argv{VN_PROGRAM};
        Argv.insert(Argv.end(), Args.begin(), Args.end());
        std::vector<char*> A, V;
        for (std::string& S : Argv)
            A.push_back(S.data());
        A.push_back(nullptr);
        for (std::string& S : Env)
            V.push_back(S.data());
        V.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addchdir_np(&Actions, Folder.c_str());
        static int Runs = 0;
        FErrorFile = Folders.Path("stderr-" + std::to_string(++Runs) + ".txt");
        posix_spawn_file_actions_addopen(&Actions, 2, FErrorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&FPid, VN_PROGRAM, &Actions, nullptr, A.data(), V.data()) != 0)
            FPid = 0;
        posix_spawn_file_actions_destroy(&Actions);
    }
    ~TProgramRun()
    {
        if (FPid > 0 && !FEnded) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    pid_t Pid() const { return FPid; }
    // What it wrote on stderr so far.
    std::string Errors() const
    {
        std::ifstream In(FErrorFile);
        return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    }
    void Signal(int Number) { kill(FPid, Number); }
    // The exit code, -1 when still running after Milliseconds (or killed by a signal).
    int Wait(int Milliseconds = 20000)
    {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
        while (!FEnded && FPid > 0) {
            int Status = 0;
            if (waitpid(FPid, &Status, WNOHANG) == FPid) {
                FEnded = true;
                FExit = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > Until)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return FExit;
    }

private:
    pid_t FPid = 0;
    std::string FErrorFile;
    bool FEnded = false;
    int FExit = -1;
};

// Polls Done every 20 ms for at most Milliseconds.
template <typename TDone> bool AwaitTrue(TDone Done, int Milliseconds = 20000)
{
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > Until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace programtest
