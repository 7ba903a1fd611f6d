#include "platform/win/TempPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/win/Registry.h"

bool MakePrivateFolder(const std::string& Folder)
{
    mkdir(Folder.c_str(), 0700);
    struct stat St;
    return lstat(Folder.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && St.st_uid == getuid() &&
           (St.st_mode & 077) == 0;
}

std::string GetTempPath()
{
    // Temporary files are the user's own (as on the system the program comes from), never
    // names in a folder every user can write to.
    std::string Folder;
    if (const char* T = getenv("TMPDIR"); T && T[0] == '/' && std::string(T).size() <= 261) {
        Folder = T;
    } else {
        Folder = "/tmp/velvona-" + std::to_string(getuid());
        if (!MakePrivateFolder(Folder)) {
            Folder = VelvonaHome() + "temp";
            mkdir(VelvonaHome().c_str(), 0700);
            MakePrivateFolder(Folder);
        }
    }
    if (Folder.back() != '/')
        Folder += '/';
    return Folder;
}
