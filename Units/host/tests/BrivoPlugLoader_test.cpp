// Which library serves a plugin file, and what loading leaves behind when it fails.
#include <dlfcn.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "Units/base/QVLibrary.h"
#include "Units/base/SysTools.h"
#include "Units/host/PlugLibraryName.h"
#include "Units/host/tests/TestPlugins.h"
#include "platform/vcl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// No separator is added between the two parts, so VN_TEST_PLUGINS has to end with one.
std::string Built(const std::string& RelPath) { return VN_TEST_PLUGINS + RelPath; }

bool IsLoaded(const std::string& Path)
{
    // RTLD_NOLOAD gives a handle only when the library is already in the process. That handle
    // still counts as a reference, so without the dlclose the check itself would keep the library
    // loaded.
    void* Library = dlopen(Path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (Library)
        dlclose(Library);
    return Library != nullptr;
}

// A plugin folder of links to the built libraries, made for one test.
class TPluginFolder {
public:
    // The process id keeps test programs running side by side apart, and the counter separates the
    // folders within one process.
    TPluginFolder()
        : Folder(fs::temp_directory_path() / ("vn_plugfolder_" + std::to_string(getpid()) + "_" + std::to_string(++Made)))
    {
        // A run that ended early may have left a folder with the same process id behind.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    ~TPluginFolder() { fs::remove_all(Folder); }
    // The target is not checked, which lets a test create a dangling link on purpose.
    void Link(const std::string& Name, const std::string& Target) { fs::create_symlink(Target, Folder / Name); }
    std::u16string File(const std::string& Name) const { return Utf8ToUtf16((Folder / Name).string()); }
    fs::path Folder;
private:
    static inline int Made = 0;
};

// The text for a failed load lets the caller compare names without first testing for a null
// plugin.
const char* LongName(const TLoadedPlug& P) { return P.Plug ? P.Plug->Info->LongName : "(none)"; }

} // namespace

class BrivoPlugLoader : public testing::Test {
protected:
    TBrivoHost Host;
    // Declared after Host so that it is set up later and torn down first, while the host still
    // exists.
    TUseHost Use{&Host};
};

// Each case loads a file name and tells from the plugin's long name which library really served
// it. A pack library in the folder wins over the plugin's own one, and file names match without
// regard to case.
TEST_F(BrivoPlugLoader, ChoosesThePackLibraryElseThePluginsOwn)
{
    const std::string Pack = Utf16ToUtf8(PackLibraryFileName());
    EXPECT_EQ(Pack, Utf16ToUtf8(LinuxLibraryName(u"BrivoPlug_x64.dll")));
    TPluginFolder Mixed;
    // The pack's link is in upper case, so it is found only by a search that ignores case. Gain's
    // own library lies beside it, yet Gain.dll must still load the pack.
    Mixed.Link(Utf16ToUtf8(UpperCase(PackLibraryFileName())), Built("Generators/Pack/" + Pack));
    Mixed.Link("Gain_x64.so", Built("Effects/Gain/Gain_x64.so"));
    TPluginFolder Own;
    Own.Link("MiXed_X64.So", Built("Generators/Tone/Tone_x64.so"));
    Own.Link(Pack, (Own.Folder / "missing.so").string()); // a dangling link is no pack

    // Anything.dll has no library of its own, so it loads only because the pack serves its whole
    // folder. The later rows cover backslashes, a missing extension, and mixed.dll finding
    // MiXed_X64.So.
    const struct { std::u16string File; const char* Loaded; } Cases[] = {
        {TestPluginFile("Generators/Pack/Anything.dll"), "Pack"},
        {TestPluginFile("Generators/Pack/Pack.dll"), "Pack"},
        {Mixed.File("Gain.dll"), "Pack"},
        {TestPluginFile("Effects/Gain/Gain.dll"), "Gain"},
        {TestPluginFile("Effects\\Gain\\Gain.dll"), "Gain"},
        {TestPluginFile("Generators/Tone/Tone"), "Tone"},
        {Own.File("mixed.dll"), "Tone"},
    };
    for (const auto& C : Cases) {
        TLoadedPlug P(C.File);
        EXPECT_STREQ(LongName(P), C.Loaded) << Utf16ToUtf8(C.File) << ": " << P.Error;
        // Handle and plugin must be both set or both empty, whichever way the load went.
        EXPECT_EQ(P.Handle != 0, P.Plug != nullptr);
    }
}

// The first file does not exist, while the other two are built libraries whose loading must still
// fail. For those, IsLoaded shows whether the loader let go of what it had opened.
TEST_F(BrivoPlugLoader, FailuresKeepNoLibrary)
{
    TPluginFolder Empty;
    const struct { std::u16string File; std::string Library; } Cases[] = {
        {Empty.File("Missing.dll"), (Empty.Folder / "Missing_x64.so").string()},
        {TestPluginFile("Generators/NilInstance/NilInstance.dll"), Built("Generators/NilInstance/NilInstance_x64.so")},
        {TestPluginFile("Generators/NoExport/NoExport.dll"), Built("Generators/NoExport/NoExport_x64.so")},
    };
    for (const auto& C : Cases) {
        // Starts at a nonzero value so that the zero expected below must have been written by the
        // loader.
        intptr_t Handle = 123;
        std::string Error;
        EXPECT_EQ(LoadBrivoPlugLibrary(C.File, Handle, 0, &Error), nullptr) << C.Library;
        EXPECT_EQ(Handle, 0);
        EXPECT_FALSE(Error.empty());
        EXPECT_FALSE(IsLoaded(C.Library)) << C.Library;
        FreeBrivoPlugLibrary(Handle); // the slot's close after a failed open releases nothing
    }
}

TEST_F(BrivoPlugLoader, TwoLoadsShareOneLibrary)
{
    const std::string Library = Built("Generators/Tone/Tone_x64.so");
    intptr_t First = 0, Second = 0;
    TBrivoPlug* A = LoadBrivoPlugLibrary(TestPluginFile("Generators/Tone/Tone.dll"), First, 1);
    TBrivoPlug* B = LoadBrivoPlugLibrary(TestPluginFile("Generators/Tone/Tone.dll"), Second, 2);
    ASSERT_TRUE(A && B);
    // The dynamic loader returns the same handle for a library that is already open and counts the
    // opens, so equal handles still need one free each. The instances stay separate, each with its
    // own host tag.
    EXPECT_EQ(First, Second);
    EXPECT_NE(A, B);
    EXPECT_EQ(A->HostTag, 1);
    EXPECT_EQ(B->HostTag, 2);
    // The instance goes before its library reference, because the code of DestroyObject lives in
    // that library.
    A->DestroyObject();
    FreeBrivoPlugLibrary(First);
    EXPECT_EQ(First, 0);
    // B's load still holds a reference here. Only the second free brings the count to zero and
    // unloads the library.
    EXPECT_TRUE(IsLoaded(Library));
    B->DestroyObject();
    FreeBrivoPlugLibrary(Second);
    EXPECT_FALSE(IsLoaded(Library));
}

TEST_F(BrivoPlugLoader, KeepsTheCallersFloatingPointState)
{
    // The control bits: the six exception flags are sticky and any arithmetic may raise them.
    constexpr uint32_t ControlBits = ~0x3Fu;
    // Puts both units into a known state, so that the values read next are a fixed baseline and
    // not what an earlier test left.
    ResetFPU();
    ResetMXCSR();
    const uint32_t MXCSR = GetMXCSR() & ControlBits;
    const uint16_t ControlWord = GetFPUControlWord();
    TLoadedPlug P(TestPluginFile("Generators/FloatState/FloatState.dll"));
    ASSERT_NE(P.Plug, nullptr) << P.Error;
    // Without this check the two comparisons below would also pass for a plugin that never touched
    // the state.
    EXPECT_NE(uint32_t(P.Plug->Dispatcher(100, 0, 0)) & ControlBits, MXCSR); // the plugin did change it
    EXPECT_EQ(GetMXCSR() & ControlBits, MXCSR);
    EXPECT_EQ(GetFPUControlWord(), ControlWord);
}

// The library name is the file's stem plus _x64.so, and a match is returned as it is spelled on
// disk, so foo.DLL gives Foo_X64.so.
TEST(PlugLibraryName, FindsFilesWhateverTheirCase)
{
    TPluginFolder F;
    F.Link("Foo_X64.so", Built("Generators/Tone/Tone_x64.so"));
    const std::u16string Folder = Utf8ToUtf16(F.Folder.string() + "/");
    EXPECT_EQ(NativePlugLibraryFile(Folder + u"foo.DLL"), Folder + u"Foo_X64.so");
    EXPECT_EQ(NativePlugLibraryFile(Folder + u"FOO.dll"), Folder + u"Foo_X64.so");
    // Nothing found: the name to report in the load error.
    EXPECT_EQ(NativePlugLibraryFile(Folder + u"Bar.dll"), Folder + u"Bar_x64.so");
}
