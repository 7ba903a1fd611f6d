#pragma once
// A private Velvona home folder for one test: the registry keeps its hives there (or in memory),
// and both are gone when the test ends.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/Registry.h"

namespace vntest {

class TTempVelvonaHome {
public:
    enum TMode { Files, Memory };
    explicit TTempVelvonaHome(TMode Mode = Files)
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "velvona-home-XXXXXX").string();
        Folder = mkdtemp(Pattern.data());
        Folder += '/';
        setenv("VELVONA_HOME", Folder.c_str(), 1);
        if (Mode == Files) {
            RegistryUseFiles(Folder);
        } else {
            RegistryUseMemory();
        }
    }
    ~TTempVelvonaHome()
    {
        RegistryUseMemory();
        SetRegistryReporter(nullptr);
        unsetenv("VELVONA_HOME");
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
    TTempVelvonaHome(const TTempVelvonaHome&) = delete;
    TTempVelvonaHome& operator=(const TTempVelvonaHome&) = delete;

    std::string Folder; // ends in "/"
};

}
