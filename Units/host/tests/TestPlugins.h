#pragma once
// The test plugins built for this build (VN_TEST_PLUGINS, see tests/plugins/CMakeLists.txt) and
// a plugin object loaded from one of them for the length of a test.
#include <string>

#include "Units/host/BrivoHost.h"
#include "Units/host/BrivoPlugLoader.h"
#include "platform/win/CodePage.h"

// RelPath as "Generators/Tone/Tone.dll": the plugin file the engine's data would name.
inline std::u16string TestPluginFile(const std::string& RelPath) { return Utf8ToUtf16(VN_TEST_PLUGINS + RelPath); }

// Makes Host the host object plugins are created with, for one scope.
class TUseHost {
public:
    explicit TUseHost(TBrivoPlugHost* Host) : FSaved(BrivoPlugHost) { BrivoPlugHost = Host; }
    ~TUseHost() { BrivoPlugHost = FSaved; }
    TUseHost(const TUseHost&) = delete;
    TUseHost& operator=(const TUseHost&) = delete;
private:
    TBrivoPlugHost* FSaved;
};

class TLoadedPlug {
public:
    explicit TLoadedPlug(const std::u16string& FileName, intptr_t HostTag = 0x7A6)
        : Plug(LoadBrivoPlugLibrary(FileName, Handle, HostTag, &Error)) {}
    ~TLoadedPlug()
    {
        if (Plug)
            Plug->DestroyObject();
        FreeBrivoPlugLibrary(Handle);
    }
    TLoadedPlug(const TLoadedPlug&) = delete;
    TLoadedPlug& operator=(const TLoadedPlug&) = delete;

    intptr_t Handle = 0;
    std::string Error;
    TBrivoPlug* Plug;
};
