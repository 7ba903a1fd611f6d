#pragma once
// The other process of the benchmarks between two processes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// A forked child that runs Body and reports a number back; Start returns once Body said it is ready.
class TChild {
public:
    template <typename TBody>
    explicit TChild(TBody Body)
    {
        if (pipe(FPipe) != 0)
            std::abort();
        FPid = fork();
        if (FPid == 0) {
            close(FPipe[0]);
            const int Out = FPipe[1];
            const uint64_t Result = Body([Out] {
                const char Ready = 1;
                if (write(Out, &Ready, 1) != 1)
                    _exit(1);
            });
            _exit(write(Out, &Result, sizeof Result) == sizeof Result ? 0 : 1);
        }
        close(FPipe[1]);
        char Ready = 0;
        if (read(FPipe[0], &Ready, 1) != 1)
            std::abort();
    }
    uint64_t Finish()
    {
        uint64_t Result = 0;
        if (read(FPipe[0], &Result, sizeof Result) != sizeof Result)
            std::abort();
        close(FPipe[0]);
        waitpid(FPid, nullptr, 0);
        return Result;
    }

private:
    int FPipe[2];
    pid_t FPid;
};
