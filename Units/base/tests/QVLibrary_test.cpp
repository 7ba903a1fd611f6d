/*
 * Checks how Windows-style library names become Linux file names and where those files are looked
 * for. The tests write folder values to a temporary registry, call InitSharedDLLFolders to take
 * them over, and then ask for folders, resolved paths or a loaded library. The folders are
 * process-wide state, so the set-up has to run again after each change to the registry or to
 * ProgramFolder. The last test covers server registration and the registered message numbers.
 */
#include "Units/base/QVLibrary.h"

#include <dlfcn.h>

#include <cfenv>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Units/base/DXPluginReg.h"
#include "Units/base/GenericTransport.h"
#include "Units/base/ProgramPaths.h"
#include "testing/TempVelvonaHome.h"
#include "platform/vcl/Registry.h"
#include "platform/win/CodePage.h"
#include "platform/win/RegisteredMessages.h"

namespace fs = std::filesystem;

namespace {

// View is added to the access rights and selects the registry view, such as the 32-bit one. The
// ASSERT_TRUE returns from this helper only, so a calling test carries on after a failure here.
void WritePaths(HKEY Root, REGSAM View, const std::u16string& Name, const std::u16string& Value)
{
    TRegistry R(KEY_ALL_ACCESS | View);
    R.SetRootKey(Root);
    ASSERT_TRUE(R.OpenKey(u"Software\\Quorvane\\Shared\\Paths", true));
    R.WriteString(Name, Value);
}

void Touch(const std::string& File)
{
    fs::create_directories(fs::path(File).parent_path());
    std::ofstream(File) << "x";
}

// The folder of our platform library, as the process loaded it.
std::string PlatformFolder()
{
    Dl_info Info{};
    // dladdr reports which loaded object holds an address, so any function of the platform library
    // will do to find its file.
    dladdr(reinterpret_cast<void*>(&RegCloseKey), &Info);
    return fs::path(Info.dli_fname).parent_path().string() + "/";
}

} // namespace

TEST(QVLibrary, AddBackslashAndLinuxNames)
{
    // An empty path stays empty, since a lone separator would turn it into the root folder. A path
    // that already ends in either kind of separator is left alone.
    const struct { std::u16string In, Out; } Paths[] = {{u"", u""}, {u"/a", u"/a/"}, {u"/a/", u"/a/"}, {u"C:\\X\\", u"C:\\X\\"}};
    for (const auto& P : Paths) {
        std::u16string S = P.In;
        AddBackslash(S);
        EXPECT_EQ(S, P.Out);
    }
    // Three library names share one platform library, and the match ignores case. The _x64 suffix
    // is kept for VNEngine but dropped for Drappo_SC, so neither form can be derived from the
    // other by a single rule. Programs lose .exe and get no lib prefix.
    const struct { std::u16string Windows, Linux; } Names[] = {
        {u"dsp_ipp_x64.dll", u"libvnplatform.so"},  {u"Ornelle_x64.dll", u"libvnplatform.so"},
        {u"ELASTIQUE_X64.DLL", u"libvnplatform.so"}, {u"VNEngine_x64.dll", u"libVNEngine_x64.so"},
        {u"Drappo_SC_x64.dll", u"libDrappo_SC.so"},  {u"QVRemoteServer_x64.dll", u"libQVRemoteServer_x64.so"},
        {u"VN.exe", u"velvona"},                     {u"dq_cl_d.exe", u"dq_cl_d"},
    };
    for (const auto& N : Names)
        EXPECT_EQ(LinuxLibraryName(N.Windows), N.Linux) << Utf16ToUtf8(N.Windows);
}

TEST(QVLibrary, ResolvesThroughTheSharedThenTheEngineFolder)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    const std::string Shared = Home.Folder + "shared/", Engine = Home.Folder + "engine/";
    // The platform library exists in both folders, so the results below show which one is searched
    // first. The speaker library is in the engine folder only.
    Touch(Shared + "libvnplatform.so");
    Touch(Engine + "libvnplatform.so");
    Touch(Engine + "libspeaker_x64.so");
    // The user's value wins; an empty one falls through to the machine's.
    WritePaths(HKEY_CURRENT_USER, 0, u"Velvona engine", AnsiToUnicode(Engine) + u"VNEngine_x64.dll");
    WritePaths(HKEY_LOCAL_MACHINE, 0, u"Velvona engine", u"/elsewhere/VNEngine_x64.dll");
    WritePaths(HKEY_CURRENT_USER, 0, u"Shared DLLs", u"");
    // Written through the 32-bit view, this value must still be found by the set-up.
    WritePaths(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, u"Shared DLLs", AnsiToUnicode(Shared));
    InitSharedDLLFolders();
    // The file name in the registry value is translated too. No such engine file was created, so
    // the path is built without looking at the disk.
    EXPECT_EQ(GetEngineDLLPath(), AnsiToUnicode(Engine) + u"libVNEngine_x64.so");
    EXPECT_EQ(EngineFolder(), AnsiToUnicode(Engine));
    EXPECT_EQ(SharedDLLFolder(), AnsiToUnicode(Shared));

    // The shared folder is tried before the engine folder. A library in neither comes back as a
    // bare file name, without a folder. With ByName set, a plain name gains _x64, so speaker
    // becomes libspeaker_x64.so; without it QVRemoteServer becomes libQVRemoteServer.so.
    const struct { std::u16string Name; bool ByName; std::string Expected; } Cases[] = {
        {u"Ornelle_x64.dll", true, Shared + "libvnplatform.so"},
        {u"Elastique.dll", true, Shared + "libvnplatform.so"},
        {u"dsp_ipp", true, Shared + "libvnplatform.so"},
        {u"C:\\Program Files\\x\\dsp_ipp.dll", true, Shared + "libvnplatform.so"}, // folder dropped
        {u"speaker", true, Engine + "libspeaker_x64.so"},
        {u"Missing", true, "libMissing_x64.so"},
        {u"QVRemoteServer", false, "libQVRemoteServer.so"},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Utf16ToUtf8(ResolveSharedDLLPath(C.Name, C.ByName)), C.Expected) << Utf16ToUtf8(C.Name);
}

TEST(QVLibrary, WithoutSharedFolderTheEngineFolderServesAndBackslashesAreRead)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    const std::string Engine = Home.Folder + "X/";
    Touch(Engine + "libvnplatform.so");
    std::u16string Windowsish = AnsiToUnicode(Engine) + u"VNEngine_x64.dll";
    for (auto& C : Windowsish)
        if (C == u'/') C = u'\\';
    // No shared folder is written here, so the engine folder has to stand in for it.
    WritePaths(HKEY_CURRENT_USER, 0, u"Velvona engine", Windowsish);
    InitSharedDLLFolders();
    EXPECT_EQ(SharedDLLFolder(), AnsiToUnicode(Engine));
    EXPECT_EQ(Utf16ToUtf8(ResolveSharedDLLPath(u"Ornelle_x64.dll", true)), Engine + "libvnplatform.so");

    RegistryUseMemory(); // nothing in the registry at all: bare names
    InitSharedDLLFolders();
    EXPECT_EQ(SharedDLLFolder(), u"");
    EXPECT_EQ(ResolveSharedDLLPath(u"Elastique", true), u"libvnplatform.so");
}

TEST(QVLibrary, BeforeTheSetUpTheProgramFolderIsTheEngineFolder)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    ProgramFolder = u"/opt/velvona/";
    InitSharedDLLFolders();
    EXPECT_EQ(EngineFolder(), u"/opt/velvona/");
    EXPECT_EQ(SharedDLLFolder(), u"/opt/velvona/");
    // Clearing the global and repeating the set-up keeps this folder from leaking into later tests
    // of the same process.
    ProgramFolder.clear();
    InitSharedDLLFolders();
}

TEST(QVLibrary, LoadsFromTheSharedFolderAndKeepsTheFloatingPointState)
{
    vntest::TTempVelvonaHome Home(vntest::TTempVelvonaHome::Memory);
    WritePaths(HKEY_CURRENT_USER, 0, u"Shared DLLs", AnsiToUnicode(PlatformFolder()));
    InitSharedDLLFolders();
    // Upward rounding is not the default, so a load that reset the floating-point state would
    // show.
    std::fesetround(FE_UPWARD);
    void* Library = LoadSharedDLL(u"dsp_ipp", true);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // Restored before the assertion below, which may leave the test early.
    std::fesetround(FE_TONEAREST);
    ASSERT_NE(Library, nullptr);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, and it takes a
    // reference of its own. That is why two dlclose calls follow for what is one library.
    void* Loaded = dlopen((PlatformFolder() + "libvnplatform.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(Library, Loaded); // the process's own platform library, found in the shared folder
    dlclose(Loaded);
    dlclose(Library);
    EXPECT_EQ(LoadSharedDLL(u"NoSuchLibrary", true), nullptr);
}

TEST(QVLibrary, ServerRegistrationAndTransportMessages)
{
    // A path with no library behind it gives E_FAIL, while the existing platform library gives
    // E_NOTIMPL, so callers can tell the two apart.
    EXPECT_EQ(RegisterServerDLL("/nonexistent/libx.so", false), E_FAIL);
    EXPECT_EQ(RegisterServerDLL(PlatformFolder() + "libvnplatform.so", true), E_NOTIMPL);
    EXPECT_GE(TransportMsg, FirstRegisteredMessage);
    EXPECT_NE(TransportMsg, AutomationMsg);
    // Registering a name again returns the number it already has, so these calls must give back
    // the two stored values.
    EXPECT_EQ(RegisterWindowMessage(u"VELVONA TRANSPORT"), TransportMsg);
    EXPECT_EQ(RegisterWindowMessage(u"Velvona automation"), AutomationMsg);
}
