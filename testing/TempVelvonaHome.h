#pragma once
// A private Velvona home folder for one test: the registry keeps its hives there (or in memory),
// and both are gone when the test ends.
#include <cstdlib>
#include <string>

#include "platform/win/Registry.h"
#include "testing/TempFolder.h"

namespace vntest {

class TTempVelvonaHome {
public:
    enum TMode { Files, Memory };
    explicit TTempVelvonaHome(TMode Mode = Files) : Folder(FTemp.Slashed())
    {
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
    }
    TTempVelvonaHome(const TTempVelvonaHome&) = delete;
    TTempVelvonaHome& operator=(const TTempVelvonaHome&) = delete;

private:
    TTempFolder FTemp; // before Folder, which is made from it
public:
    std::string Folder; // ends in "/"
};

}
