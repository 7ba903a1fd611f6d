// The program the launcher tests start in the bridge program's place: it writes its arguments,
// one a line, then "fd N" for every descriptor it was given, to the file named where the bridge
// program finds its address (after "-address").
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    std::string Report;
    for (int I = 0; I < argc; ++I)
        Report += std::string(argv[I]) + "\n";
    DIR* Fds = opendir("/proc/self/fd");
    if (!Fds)
        return 3;
    while (const dirent* E = readdir(Fds)) {
        const std::string Name = E->d_name;
        if (Name != "." && Name != ".." && std::atoi(Name.c_str()) != dirfd(Fds))
            Report += "fd " + Name + "\n";
    }
    closedir(Fds);
    FILE* Out = std::fopen(argv[3], "w");
    if (!Out)
        return 4;
    std::fputs(Report.c_str(), Out);
    std::fclose(Out);
    return 0;
}
