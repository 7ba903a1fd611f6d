// The ELF side of the executable readers: crafted libraries and Debian's VST2 plugins, each
// checked against readelf and nm run on the same file.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/x32x64.h"
#include "Units/base/tests/ElfImages.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before a reader or an outside tool opens the file. Opening it also truncates what an earlier
// case wrote to the same path.
void Write(const fs::path& P, const std::vector<uint8_t>& Bytes)
{
    std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

// Quoted for the shell, so spaces are fine but the path must not contain a single quote.
std::string Quote(const fs::path& P) { return "'" + P.string() + "'"; }

// What readelf -h says of the machine, as our bitness; 0 when it reads no ELF header.
int32_t ReadelfBits(const fs::path& P)
{
    std::istringstream Lines(vntest::ToolOutput("readelf -h " + Quote(P)));
    for (std::string Line; std::getline(Lines, Line);)
        if (Line.find("Machine:") != std::string::npos) {
            // Gives 1 for 80386, 2 for x86-64 and 0 for any other machine, the same scale as
            // GetELFMachineBits.
            if (Line.find("Intel 80386") != std::string::npos)
                return 1;
            return Line.find("X86-64") != std::string::npos ? 2 : 0;
        }
    return 0;
}

// The defined dynamic symbols as nm lists them, in any order.
std::vector<std::string> NmExports(const fs::path& P)
{
    std::vector<std::string> Names;
    std::istringstream Lines(vntest::ToolOutput("nm -D --defined-only --format=posix " + Quote(P)));
    // The posix format puts the name first on a line, so it ends at the first space: "run@@V1 T 10
    // 4" gives "run@@V1" and then "run".
    for (std::string Line; std::getline(Lines, Line);)
        if (const std::string Name = Line.substr(0, Line.find(' ')); !Name.empty())
            Names.push_back(Name.substr(0, Name.find('@'))); // version suffix
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Takes a copy so that callers can compare lists whose order is not promised.
std::vector<std::string> Sorted(std::vector<std::string> V)
{
    std::sort(V.begin(), V.end());
    return V;
}

std::u16string Name(const fs::path& P) { return Utf8ToUtf16(P.string()); }

} // namespace

TEST(x32x64Elf, CraftedImagesAgainstReadelfAndNm)
{
    VN_REQUIRE_TOOLS("readelf", "nm");
    vntest::TTempFolder Temp;
    // The flag tells whether the symbol is defined. An undefined one such as printf is an import
    // and must not appear among the exports.
    const std::vector<vntest::TElfSymbol> Symbols = {{"VSTPluginMain", true}, {"printf", false}, {"helper", true}};
    std::vector<uint8_t> Truncated = vntest::ElfImage(true, 62, Symbols);
    // The machine field of an ELF header starts at byte 18, so this cut falls right before it.
    Truncated.resize(18);
    std::vector<uint8_t> SymbolsCut = vntest::ElfImage(true, 62, Symbols);
    SymbolsCut.resize(SymbolsCut.size() - 40); // the symbol table runs past the end
    std::vector<uint8_t> BigEndian = vntest::ElfImage(true, 62, Symbols);
    // Byte 5 of the identification holds the byte order, and 2 means big-endian. The reader
    // refuses such files, and readelf then sees the machine number with its bytes swapped, which
    // is neither of the two known ones.
    BigEndian[5] = 2;
    const std::string Text = "#!/bin/sh\necho this is a script, not an image\n";
    // Bitness follows the machine number and not the ELF class: 62 is x86-64 and gives 2 even in a
    // 32-bit file, 3 is 80386 and gives 1. Exports do not depend on it, so an image for machine
    // 183 gives 0 and still lists its names.
    const struct {
        const char* What;
        std::vector<uint8_t> Bytes;
        int32_t Bits;
        std::vector<std::string> Exports;
    } Cases[] = {
        {"64-bit", vntest::ElfImage(true, 62, Symbols), 2, {"VSTPluginMain", "helper"}},
        {"32-bit", vntest::ElfImage(false, 3, Symbols), 1, {"VSTPluginMain", "helper"}},
        {"another machine", vntest::ElfImage(true, 183, Symbols), 0, {"VSTPluginMain", "helper"}},
        {"32-bit class of x86-64", vntest::ElfImage(false, 62, {}), 2, {}},
        {"truncated header", Truncated, 0, {}},
        {"big-endian", BigEndian, 0, {}},
        {"symbol table cut", SymbolsCut, 2, {}},
        {"not an image", std::vector<uint8_t>(Text.begin(), Text.end()), 0, {}},
        {"empty", {}, 0, {}},
    };
    for (const auto& C : Cases) {
        const fs::path P = fs::path(Temp.Folder) / "image.so";
        Write(P, C.Bytes);
        EXPECT_EQ(GetELFMachineBits(Name(P)), C.Bits) << C.What;
        EXPECT_EQ(GetELFMachineBits(Name(P)), ReadelfBits(P)) << C.What;
        EXPECT_EQ(Sorted(GetELFExports(Name(P))), Sorted(C.Exports)) << C.What;
        // Cases with no expected names are held against the table alone.
        if (!C.Exports.empty()) {
            EXPECT_EQ(Sorted(GetELFExports(Name(P))), NmExports(P)) << C.What;
        }
    }
}

TEST(x32x64Elf, ExportsAreFoundWithoutRegardToCase)
{
    vntest::TTempFolder Temp;
    const fs::path P = fs::path(Temp.Folder) / "plug.so";
    // One name is defined in upper case, the other is only imported, so a match has to ignore case
    // and still respect the difference.
    Write(P, vntest::ElfImage(true, 62, {{"MAIN", true}, {"vstpluginmain", false}}));
    // One match among the names asked for is enough.
    EXPECT_TRUE(IsELFExported(Name(P), {"main", "vstpluginmain"}));
    EXPECT_FALSE(IsELFExported(Name(P), {"vstpluginmain"})) << "only defined names count";
    // The whole name has to match, not just its beginning.
    EXPECT_FALSE(IsELFExported(Name(P), {"mai"}));
    EXPECT_FALSE(IsELFExported(u"/nonexistent/plug.so", {"main"}));
}

TEST(x32x64Elf, ABundleAnswersForItsLibrary)
{
    vntest::TTempFolder Temp;
    const fs::path Bundle = fs::path(Temp.Folder) / "Tone.vst3";
    // A bundle is a folder whose library lies at Contents/<machine>-linux and carries the bundle's
    // own name with .so.
    fs::create_directories(Bundle / "Contents/x86_64-linux");
    Write(Bundle / "Contents/x86_64-linux/Tone.so", vntest::ElfImage(true, 62, {{"GetPluginFactory", true}}));
    EXPECT_EQ(VST3BundleLibrary(Name(Bundle)), Name(Bundle / "Contents/x86_64-linux/Tone.so"));
    EXPECT_EQ(VST3BundleLibrary(Name(Bundle) + u"/"), Name(Bundle / "Contents/x86_64-linux/Tone.so"));
    // The readers accept the bundle folder itself and look up the library inside, so callers need
    // not resolve it first.
    EXPECT_EQ(GetELFMachineBits(Name(Bundle)), 2);
    EXPECT_TRUE(IsELFExported(Name(Bundle), {"getpluginfactory"}));

    const fs::path Old = fs::path(Temp.Folder) / "Old.vst3";
    fs::create_directories(Old / "Contents/i386-linux");
    // The 32-bit folder is tried as well, which makes a bundle with only an i386 library answer 1.
    Write(Old / "Contents/i386-linux/Old.so", vntest::ElfImage(false, 3, {}));
    EXPECT_EQ(GetELFMachineBits(Name(Old)), 1);

    const fs::path Empty = fs::path(Temp.Folder) / "Empty.vst3";
    // The machine folder exists but holds no library, so the path comes back empty and the bitness
    // is 0.
    fs::create_directories(Empty / "Contents/x86_64-linux");
    EXPECT_EQ(VST3BundleLibrary(Name(Empty)), u"");
    EXPECT_EQ(GetELFMachineBits(Name(Empty)), 0);
    EXPECT_EQ(VST3BundleLibrary(Name(fs::path(Temp.Folder))), u"") << "a folder of another name is no bundle";
}

TEST(x32x64Elf, DebiansVSTPluginsAgainstReadelfAndNm)
{
    VN_REQUIRE_TOOLS("readelf", "nm");
    VN_REQUIRE_FILES("/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/ProM.vst/ProM.so");
    int Count = 0;
    // Recursive, because some plugins sit in a folder of their own, such as ProM.vst.
    for (const auto& Entry : fs::recursive_directory_iterator("/usr/lib/vst")) {
        if (Entry.path().extension() != ".so")
            continue;
        ++Count;
        const fs::path& P = Entry.path();
        EXPECT_EQ(GetELFMachineBits(Name(P)), 2) << P;
        EXPECT_EQ(GetELFMachineBits(Name(P)), ReadelfBits(P)) << P;
        EXPECT_EQ(Sorted(GetELFExports(Name(P))), NmExports(P)) << P;
        // Either entry point name will do, and the lower-case spelling still matches
        // VSTPluginMain.
        EXPECT_TRUE(IsELFExported(Name(P), {"main", "vstpluginmain"})) << P;
    }
    // Guards against a walk that finds few or no libraries and would otherwise pass without
    // checking anything.
    EXPECT_GE(Count, 15);
}
