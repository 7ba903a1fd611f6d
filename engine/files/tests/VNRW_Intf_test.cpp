/*
 * Runs the ReWire installer against small device libraries and checks what path they receive and
 * whether they are unloaded. The library is loaded into the test process, so the fixture can name
 * a record file through an environment variable set before the install. The tests then read that
 * file back as UTF-16.
 */
#include "engine/files/VNRW_Intf.h"

#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/win/CodePage.h"

namespace {

// Must stay above Device, which is built from it: variables in one file are initialised in order
// of definition.
const std::string Root = VN_TEST_REWIRE;
const std::string Device = Root + "Device/System/Plugin/ReWire/libVNReWire.so";

class ReWireInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A process may run several tests, and a leftover record would look like a call.
        std::filesystem::remove(Record);
        setenv("VN_REWIRE_RECORD", Record.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VN_REWIRE_RECORD");
        std::filesystem::remove(Record);
    }
    std::u16string Recorded() const
    {
        // A missing file reads as empty, which is how a test sees that no device was called.
        std::ifstream In(Record, std::ios::binary);
        const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        return std::u16string(reinterpret_cast<const char16_t*>(Bytes.data()), Bytes.size() / 2);
    }
    static bool DeviceLoaded()
    {
        // RTLD_NOLOAD returns a handle only if the library is already loaded, but that handle adds
        // a reference, hence the dlclose.
        void* Lib = dlopen(Device.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (Lib)
            dlclose(Lib);
        return Lib != nullptr;
    }
    // One record a process: CTest runs these tests side by side.
    const std::string Record =
        (std::filesystem::temp_directory_path() / ("velvona-rewire-record-" + std::to_string(getpid()))).string();
};


TEST_F(ReWireInstall, DeviceGetsThePathAndIsUnloaded) {
    const std::u16string Path = u"/opt/Velvona/System/Plugin/ReWire/ReWire.dll \u00e9";
    InstallReWireDllFrom(Utf8ToUtf16(Root + "Device/"), Path);
    EXPECT_EQ(Recorded(), Path + u'\0'); // zero-terminated
    EXPECT_FALSE(DeviceLoaded());
}

TEST_F(ReWireInstall, MissingLibraryFolderOrExportStaysSilent) {
    for (const std::string& Folder : {Root + "Nowhere/", Root + "NoExport/"})
        EXPECT_NO_THROW(InstallReWireDllFrom(Utf8ToUtf16(Folder), u"x")) << Folder;
    // The test program's own folder holds no device library.
    EXPECT_NO_THROW(InstallReWireDll(u"x"));
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(ReWireInstall, ExceptionFromTheDeviceReachesTheCallerAfterTheUnload) {
    EXPECT_THROW(InstallReWireDllFrom(Utf8ToUtf16(Root + "Device/"), u"/p/throw"), std::runtime_error);
    // The path was recorded before the throw, so the exception came from the device call itself.
    EXPECT_EQ(Recorded(), std::u16string(u"/p/throw") + u'\0');
    EXPECT_FALSE(DeviceLoaded());
}

} // namespace
