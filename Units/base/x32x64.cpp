/*
 * Tells the kind and bitness of PE, NE, LE, DOS and ELF files from their headers, and lists the
 * symbols an ELF library exports. TFile wraps a descriptor with reads at explicit offsets, and
 * both the PE functions and TElfReader are built on it. The ELF functions first pass the name
 * through ElfFileOf, which swaps a VST3 bundle folder for the library inside it. Offsets and sizes
 * found in a file are checked against its length, or the read itself has to succeed in full,
 * before the bytes are used.
 */
#include "Units/base/x32x64.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Units/base/SpecialFolders.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

constexpr uint16_t MachineI386 = 0x014C, MachineIA64 = 0x0200, MachineAMD64 = 0x8664;
constexpr uint16_t CharacteristicDLL = 0x2000;

class TFile {
public:
    explicit TFile(const std::u16string& Name) : Fd(open(Utf16ToUtf8(Name).c_str(), O_RDONLY | O_CLOEXEC))
    {
        // Has to follow open directly, since a later call may change errno. Missing lets
        // GetPEFileKind answer pekNone for an absent file and pekReadError for one that cannot be
        // opened.
        Missing = Fd < 0 && (errno == ENOENT || errno == ENOTDIR);
    }
    ~TFile()
    {
        if (Fd >= 0) close(Fd);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    bool IsOpen() const { return Fd >= 0; }
    bool Missing = false;
    // -1 when the size cannot be told.
    int64_t Size() const
    {
        struct stat St;
        // A closed descriptor makes fstat fail, so this gives -1 for a file that never opened.
        return fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) ? int64_t(St.st_size) : -1;
    }
    bool Read(int64_t Offset, uint8_t* Out, size_t Count) const
    {
        // pread leaves no file position behind, so reads may come in any order. A short read
        // counts as a failure, and Out may then be partly filled.
        return pread(Fd, Out, Count, off_t(Offset)) == ssize_t(Count);
    }

private:
    int Fd;
};

int32_t Bits(uint16_t Machine)
{
    if (Machine == MachineI386) return 1;
    if (Machine == MachineIA64 || Machine == MachineAMD64) return 2;
    return 0;
}

constexpr uint16_t ElfMachine386 = 3, ElfMachineX86_64 = 62;
constexpr uint32_t SectionDynSym = 11;
constexpr uint16_t SectionUndefined = 0;

// The fields of a little-endian ELF file that the export reader needs, in either class.
class TElfReader {
public:
    // The identification and the machine in one read: a scan asks this of every plugin file.
    explicit TElfReader(const std::u16string& FileName) : F(FileName)
    {
        // Twenty bytes reach just past the machine field at 18, so a shorter file is not Valid.
        if (!F.IsOpen() || !F.Read(0, Head, sizeof Head) || Head[0] != 0x7F || Head[1] != 'E' || Head[2] != 'L' ||
            Head[3] != 'F')
            return;
        // x86 images are little-endian; a big-endian one is of some other machine.
        if ((Head[4] != 1 && Head[4] != 2) || Head[5] != 1)
            return;
        // Head[4] is the class byte: 1 for 32-bit, 2 for 64-bit. Wide picks the field offsets and
        // widths from here on.
        Wide = Head[4] == 2;
        Valid = true;
    }

    bool Valid = false;
    bool Wide = false; // ELFCLASS64

    uint16_t Machine() const { return uint16_t(GetLE16(Head + 18)); }

    // Finds the first dynamic symbol section, follows its link to the string table and lets Read
    // collect the names. Each pair of offsets below is the 64-bit one, then the 32-bit one.
    std::vector<std::string> Exports() const
    {
        std::vector<std::string> Names;
        const uint64_t SectionsAt = Field(Wide ? 40 : 32, Wide ? 8 : 4);
        const uint64_t EntrySize = Field(Wide ? 58 : 46, 2), Count = Field(Wide ? 60 : 48, 2);
        const uint64_t Need = Wide ? 64 : 40;
        // The whole section table must lie in the file before it is walked. EntrySize and Count
        // are 16-bit values, so their product cannot overflow.
        if (!Fits(0, Wide ? 64 : 52) || EntrySize < Need || !Fits(SectionsAt, EntrySize * Count))
            return Names;
        for (uint64_t I = 0; I < Count; ++I) {
            const uint64_t At = SectionsAt + I * EntrySize;
            if (Field(At + 4, 4) != SectionDynSym)
                continue;
            const uint64_t Link = Field(At + (Wide ? 40 : 24), 4);
            // The link is an index into the same section table; one outside it would lead to bytes
            // that are no section header.
            if (Link >= Count)
                return Names;
            const uint64_t Strings = SectionsAt + Link * EntrySize;
            Read(Names, Section(At), Section(Strings), Field(At + (Wide ? 56 : 36), Wide ? 8 : 4));
            return Names;
        }
        return Names;
    }

private:
    struct TSection { uint64_t Offset, Size; };

    TSection Section(uint64_t HeaderAt) const
    {
        return {Field(HeaderAt + (Wide ? 24 : 16), Wide ? 8 : 4), Field(HeaderAt + (Wide ? 32 : 20), Wide ? 8 : 4)};
    }

    void Read(std::vector<std::string>& Names, TSection Symbols, TSection Strings, uint64_t SymbolSize) const
    {
        // Both tables must fit in the file before the buffers are allocated, so a wild size field
        // cannot ask for more memory than the file is long.
        if (SymbolSize < (Wide ? 24u : 16u) || !Fits(Symbols.Offset, Symbols.Size) || !Fits(Strings.Offset, Strings.Size))
            return;
        std::vector<uint8_t> Table(Symbols.Size), Text(Strings.Size);
        if (!F.Read(int64_t(Symbols.Offset), Table.data(), Table.size()) || !F.Read(int64_t(Strings.Offset), Text.data(), Text.size()))
            return;
        // An incomplete entry at the end is left out: 50 bytes of 24-byte symbols give two.
        for (uint64_t At = 0; At + SymbolSize <= Table.size(); At += SymbolSize) {
            const uint8_t* S = Table.data() + At;
            const uint64_t Name = Get(S, 4);
            const uint64_t SectionIndex = Get(S + (Wide ? 6 : 14), 2);
            // An undefined section marks a symbol the library imports, and name 0 is the empty
            // one.
            if (SectionIndex == SectionUndefined || Name == 0 || Name >= Text.size())
                continue;
            const auto* Begin = reinterpret_cast<const char*>(Text.data() + Name);
            const size_t Length = strnlen(Begin, size_t(Text.size() - Name));
            if (Name + Length < Text.size()) // a name must end inside its table
                Names.emplace_back(Begin, Length);
        }
    }

    bool Fits(uint64_t Offset, uint64_t Length) const
    {
        // The size is asked once and kept. SizeUnknown is -2 because -1 already means that it
        // cannot be told, an answer that is kept too.
        if (FSize == SizeUnknown)
            FSize = F.Size();
        // Subtracting instead of adding avoids overflow with huge values. In a file of 100 bytes,
        // offset 60 with length 41 fails, as only 40 bytes are left.
        return FSize >= 0 && Offset <= uint64_t(FSize) && Length <= uint64_t(FSize) - Offset;
    }

    static uint64_t Get(const uint8_t* P, int Width)
    {
        switch (Width) {
        case 2: return GetLE16(P);
        case 4: return GetLE32(P);
        default: return GetLE64(P);
        }
    }

    // A header field; 0 when it lies past the end.
    uint64_t Field(uint64_t Offset, int Width) const
    {
        uint8_t B[8];
        if (!Fits(Offset, uint64_t(Width)) || !F.Read(int64_t(Offset), B, size_t(Width)))
            return 0;
        return Get(B, Width);
    }

    static constexpr int64_t SizeUnknown = -2;
    TFile F;
    uint8_t Head[20] = {};
    mutable int64_t FSize = SizeUnknown; // asked only by the export reader
};

std::u16string ElfFileOf(const std::u16string& FileName)
{
    const std::u16string Library = VST3BundleLibrary(FileName);
    return Library.empty() ? FileName : Library;
}

} // namespace

// Narrows the kind down step by step: DOS header, image size, then the signature at the new
// header. Each longer read comes after a check that the file reaches that far, so a cut header
// yields pekDOS, while pekReadError is left for reads that should have worked.
int32_t GetPEFileKind(const std::u16string& FileName)
{
    TFile F(FileName);
    if (!F.IsOpen())
        return F.Missing ? pekNone : pekReadError;
    const int64_t Size = F.Size();
    if (Size < 0)
        return pekNone; // a folder or a device is no file
    uint8_t Dos[64];
    if (Size < 64)
        return pekNone;
    if (!F.Read(0, Dos, 64))
        return pekReadError;
    if (Dos[0] != 'M' || Dos[1] != 'Z')
        return pekNone;
    // The image size is counted in 512-byte pages, the last one possibly partial. LastPage 0x90
    // with 2 pages gives 144 + 512 = 656; LastPage 0 means the last page is full, so 2 pages give
    // 1024.
    const int64_t LastPage = GetLE16(Dos + 2), Pages = GetLE16(Dos + 4);
    int64_t ImageSize;
    if (Pages == 0)
        ImageSize = LastPage;
    else if (LastPage == 0)
        ImageSize = Pages * 512;
    else
        ImageSize = LastPage + (Pages - 1) * 512;
    // The claimed image must be in the file and must reach its own relocation table offset.
    if (Size < ImageSize || ImageSize < GetLE16(Dos + 24))
        return pekNone;
    const int64_t NewHeader = GetLE32(Dos + 60);
    if (Size <= 64 || NewHeader + 2 > Size)
        return pekDOS;
    uint8_t H[24];
    if (!F.Read(NewHeader, H, 2))
        return pekReadError;
    if (H[0] == 'L' && H[1] == 'E')
        return pekLE;
    if (H[0] == 'N' && H[1] == 'E') {
        // Byte 13 holds the library flag, so 14 bytes are needed.
        if (NewHeader + 14 > Size)
            return pekDOS;
        if (!F.Read(NewHeader, H, 14))
            return pekReadError;
        return (H[13] & 0x80) ? pekNELibrary : pekNEProgram;
    }
    if (H[0] == 'P' && H[1] == 'E') {
        // The 4-byte signature and the 20-byte file header; the flags are its last two bytes, at
        // 22.
        if (NewHeader + 24 > Size)
            return pekDOS;
        if (!F.Read(NewHeader, H, 24))
            return pekReadError;
        const bool Library = GetLE16(H + 22) & CharacteristicDLL;
        switch (Bits(GetLE16(H + 4))) {
        case 1: return Library ? pekPE32Library : pekPE32Program;
        case 2: return Library ? pekPE64Library : pekPE64Program;
        default: return pekNone; // a machine of no bitness we know
        }
    }
    return pekDOS;
}

// Looks only at the two signatures and the machine, not at the DOS image size, so it can answer
// for a file that GetPEFileKind calls pekNone.
int32_t GetPEMachineBits(const std::u16string& FileName)
{
    TFile F(FileName);
    uint8_t Dos[64], H[6];
    if (!F.IsOpen() || F.Size() < 64 || !F.Read(0, Dos, 64) || Dos[0] != 'M' || Dos[1] != 'Z')
        return 0;
    // The offset needs no check of its own: past the end of the file the read comes up short and
    // fails.
    if (!F.Read(GetLE32(Dos + 60), H, 6) || H[0] != 'P' || H[1] != 'E' || H[2] != 0 || H[3] != 0)
        return 0;
    return Bits(GetLE16(H + 4));
}

bool IsPEFile64Bit(const std::u16string& FileName) { return GetPEMachineBits(FileName) == 2; }

bool IsExecutable64Bit(const std::u16string& FileName)
{
    const int32_t ELFBits = GetELFMachineBits(FileName);
    // An ELF answer settles it; 0 also stands for "not ELF", so the PE header is tried next.
    return ELFBits != 0 ? ELFBits == 2 : IsPEFile64Bit(FileName);
}

std::string GetShellFolderPathA(int32_t CSIDL, bool Native)
{
    if (!Native) {
        // Just these two folders have a 32-bit form here; other numbers pass unchanged.
        if (CSIDL == CSIDL_PROGRAM_FILES)
            CSIDL = CSIDL_PROGRAM_FILESX86;
        else if (CSIDL == CSIDL_PROGRAM_FILES_COMMON)
            CSIDL = CSIDL_PROGRAM_FILES_COMMONX86;
    }
    return UnicodeToAnsi(GetSpecialFolderPath(CSIDL));
}

int32_t GetELFMachineBits(const std::u16string& FileName)
{
    const TElfReader R(ElfFileOf(FileName));
    if (!R.Valid)
        return 0;
    switch (R.Machine()) {
    case ElfMachine386: return 1;
    case ElfMachineX86_64: return 2;
    default: return 0;
    }
}

std::vector<std::string> GetELFExports(const std::u16string& FileName)
{
    const TElfReader R(ElfFileOf(FileName));
    return R.Valid ? R.Exports() : std::vector<std::string>();
}

bool IsELFExported(const std::u16string& FileName, std::initializer_list<std::string_view> Names)
{
    // The whole symbol table is read on each call, so several names are cheaper in one call than
    // in several.
    for (const std::string& Export : GetELFExports(FileName))
        for (std::string_view Name : Names)
            if (Export.size() == Name.size() && strncasecmp(Export.data(), Name.data(), Name.size()) == 0)
                return true;
    return false;
}

std::u16string VST3BundleLibrary(const std::u16string& FileName)
{
    namespace fs = std::filesystem;
    std::string Folder = Utf16ToUtf8(FileName);
    while (Folder.size() > 1 && Folder.back() == '/')
        Folder.pop_back();
    // Every file a scan meets comes here: the plain text test spares the others a path parse.
    if (!Folder.ends_with(".vst3"))
        return {};
    const fs::path Bundle(Folder);
    std::error_code Error;
    // The parsed extension is stricter than the text test: a folder named just ".vst3" has a stem
    // and no extension. The error_code overloads keep an unreadable path from throwing.
    if (Bundle.extension() != ".vst3" || !fs::is_directory(Bundle, Error))
        return {};
    // Only the last extension goes: "My.Synth.vst3" gives "My.Synth.so".
    const fs::path Name = Bundle.stem().string() + ".so";
    // The order decides when both are there: the 64-bit library wins.
    for (const char* Arch : {"x86_64-linux", "i386-linux"}) {
        const fs::path Library = Bundle / "Contents" / Arch / Name;
        if (fs::is_regular_file(Library, Error))
            return Utf8ToUtf16(Library.string());
    }
    return {};
}
