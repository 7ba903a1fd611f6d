/*
 * Checks the header readers against small executable files built byte by byte. A THeader holds the
 * few fields the readers look at, Build turns it into file bytes, and TScratch writes those bytes
 * to a numbered file whose name goes to the function under test. The defaults describe a
 * consistent DOS image, so a case changes just the fields it is about.
 */
#include "Units/base/x32x64.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

namespace {

// With the defaults the DOS header claims an image of 0x90 = 144 bytes, which fits in the 256
// bytes of the file and ends after the relocation offset 0x40, so the consistency check passes.
struct THeader {
    uint16_t LastPage = 0x90, Pages = 1, Relocations = 0x40;
    uint32_t NewHeader = 0x80;
    std::string Signature;        // at NewHeader
    uint16_t Machine = 0, Flags = 0; // PE file header
    uint8_t NEFlags = 0;          // byte 13 of an NE header
    size_t Size = 0x100;
};

void Put16(std::vector<uint8_t>& B, size_t At, uint16_t V)
{
    B[At] = uint8_t(V);
    B[At + 1] = uint8_t(V >> 8);
}

// A hand-made executable header: DOS header, then the new header's first bytes.
std::vector<uint8_t> Build(const THeader& H)
{
    // Room for a whole new header wherever NewHeader points, so the writes below stay in bounds;
    // the resize at the end cuts the file to Size. NewHeader 0x1000 gives 4128 bytes here and 256
    // afterwards.
    std::vector<uint8_t> B(std::max<size_t>(H.Size, H.NewHeader + 32), 0);
    B[0] = 'M';
    B[1] = 'Z';
    Put16(B, 2, H.LastPage);
    Put16(B, 4, H.Pages);
    Put16(B, 24, H.Relocations);
    Put16(B, 60, uint16_t(H.NewHeader));
    Put16(B, 62, uint16_t(H.NewHeader >> 16));
    for (size_t I = 0; I < H.Signature.size(); ++I)
        B[H.NewHeader + I] = uint8_t(H.Signature[I]);
    if (H.Signature.starts_with("PE")) {
        Put16(B, H.NewHeader + 4, H.Machine);
        Put16(B, H.NewHeader + 22, H.Flags);
    }
    // Or-ing leaves the byte as it is when NEFlags is 0, as in the PE cases.
    B[H.NewHeader + 13] |= H.NEFlags;
    B.resize(H.Size);
    return B;
}

class TScratch {
public:
    std::u16string File(const std::vector<uint8_t>& Bytes)
    {
        const auto P = Folder / ("f" + std::to_string(Count++));
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its name is handed out.
        std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
        return AnsiToUnicode(P.string());
    }
    // Must stay declared before Folder, which is initialised from it.
    vntest::TTempFolder Temp;
    std::filesystem::path Folder = Temp.Folder;
    int Count = 0;
};

THeader PE(uint16_t Machine, uint16_t Flags)
{
    THeader H;
    // The explicit length keeps the two zero bytes, which GetPEMachineBits compares.
    H.Signature = std::string("PE\0\0", 4);
    H.Machine = Machine;
    H.Flags = Flags;
    return H;
}

} // namespace

TEST(x32x64, KindsOfHandMadeHeaders)
{
    TScratch S;
    THeader ImageTooLong, BelowRelocations, Dos, NE, NELibrary, NECut, PECut, LE, OnlyPages, OnlyLastPage;
    ImageTooLong.Pages = 2;              // 0x90 + 512 bytes claimed, 0x100 there
    BelowRelocations.Relocations = 0x91; // image of 0x90 bytes ends before its relocations
    Dos.NewHeader = 0x1000;              // points outside the file
    NE.Signature = LE.Signature = "NE";
    LE.Signature = "LE";
    NELibrary.Signature = "NE";
    NELibrary.NEFlags = 0x80;
    NECut.Signature = "NE";
    // One byte short: the flags are byte 13, so 14 bytes are needed, and 243 + 14 = 257 exceeds
    // 256.
    NECut.NewHeader = 0x100 - 13;
    PECut = PE(0x8664, 0x2000);
    // One byte short again: 233 + 24 = 257.
    PECut.NewHeader = 0x100 - 23;
    OnlyPages.LastPage = 0;      // 1 page = 512 bytes
    OnlyPages.Size = 512;
    OnlyLastPage.Pages = 0;      // 0x90 bytes
    const struct { const char* What; THeader H; int32_t Kind; } Cases[] = {
        {"64-bit library", PE(0x8664, 0x2002), pekPE64Library},
        {"64-bit program", PE(0x8664, 0x0002), pekPE64Program},
        {"IA-64 program", PE(0x0200, 0), pekPE64Program},
        {"32-bit library", PE(0x014C, 0x2000), pekPE32Library},
        {"32-bit program", PE(0x014C, 0), pekPE32Program},
        {"unknown machine", PE(0xAA64, 0x2000), pekNone},
        {"PE header cut short", PECut, pekDOS},
        {"NE program", NE, pekNEProgram},
        {"NE library", NELibrary, pekNELibrary},
        {"NE header cut short", NECut, pekDOS},
        {"LE", LE, pekLE},
        {"DOS program", Dos, pekDOS},
        {"image longer than the file", ImageTooLong, pekNone},
        {"image below its relocations", BelowRelocations, pekNone},
        {"whole pages", OnlyPages, pekDOS},
        {"last page only", OnlyLastPage, pekDOS},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(GetPEFileKind(S.File(Build(C.H))), C.Kind) << C.What;

    const auto Dll64 = S.File(Build(PE(0x8664, 0x2000)));
    EXPECT_EQ(GetPEMachineBits(Dll64), 2);
    EXPECT_TRUE(IsPEFile64Bit(Dll64));
    EXPECT_EQ(GetPEMachineBits(S.File(Build(PE(0x014C, 0x2000)))), 1);
}

TEST(x32x64, FilesThatAreNoExecutables)
{
    TScratch S;
    const std::string Text = "This is a text file, long enough to pass the length check of sixty-four bytes.\n";
    const auto TextFile = S.File(std::vector<uint8_t>(Text.begin(), Text.end()));
    EXPECT_EQ(GetPEFileKind(TextFile), pekNone);
    EXPECT_FALSE(IsPEFile64Bit(TextFile));
    std::vector<uint8_t> Short = Build(PE(0x8664, 0x2000));
    Short.resize(63);
    EXPECT_EQ(GetPEFileKind(S.File(Short)), pekNone);
    EXPECT_EQ(GetPEMachineBits(S.File(Short)), 0);
    EXPECT_EQ(GetPEFileKind(S.File({})), pekNone);
    EXPECT_EQ(GetPEFileKind(u"/nonexistent/file.dll"), pekNone);
    // Opening a folder for reading succeeds; the regular-file test in TFile::Size is what turns it
    // away.
    EXPECT_EQ(GetPEFileKind(AnsiToUnicode(S.Folder.string())), pekNone);
    EXPECT_EQ(GetPEMachineBits(u"/nonexistent/file.dll"), 0);
}
