#pragma once
// An Xvfb of a benchmark's own (1920 x 1080 x 24 unless Screen says); its pid to stop at the end,
// 0 without one.
#include <string>
#include <sys/types.h>
#include <unistd.h>

inline pid_t StartXvfbServer(std::string& Display, const char* Screen = "1920x1080x24")
{
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return 0;
    const pid_t Pid = fork();
    if (Pid == 0) {
        close(Pipe[0]);
        const std::string Fd = std::to_string(Pipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", Screen, "-nolisten", "tcp", nullptr);
        _exit(127);
    }
    close(Pipe[1]);
    char C;
    while (Pid > 0 && read(Pipe[0], &C, 1) == 1 && C != '\n')
        Display += C;
    close(Pipe[0]);
    Display = Display.empty() ? "" : ":" + Display;
    return Pid;
}
