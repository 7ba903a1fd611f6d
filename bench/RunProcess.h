#pragma once
// Runs an outside tool as a musician's script would: the whole process, waited for.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// True when the program in Args[0], found on the path, exited with 0.
inline bool RunProcess(const std::vector<std::string>& Args)
{
    std::vector<char*> Argv;
    for (const std::string& A : Args)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    pid_t Pid;
    if (posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return false;
    int Status = 0;
    return waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
