#include "Units/base/x32x64.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
        return fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) ? int64_t(St.st_size) : -1;
    }
    bool Read(int64_t Offset, uint8_t* Out, size_t Count) const
    {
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

} // namespace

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
    const int64_t LastPage = GetLE16(Dos + 2), Pages = GetLE16(Dos + 4);
    int64_t ImageSize;
    if (Pages == 0)
        ImageSize = LastPage;
    else if (LastPage == 0)
        ImageSize = Pages * 512;
    else
        ImageSize = LastPage + (Pages - 1) * 512;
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
        if (NewHeader + 14 > Size)
            return pekDOS;
        if (!F.Read(NewHeader, H, 14))
            return pekReadError;
        return (H[13] & 0x80) ? pekNELibrary : pekNEProgram;
    }
    if (H[0] == 'P' && H[1] == 'E') {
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

int32_t GetPEMachineBits(const std::u16string& FileName)
{
    TFile F(FileName);
    uint8_t Dos[64], H[6];
    if (!F.IsOpen() || F.Size() < 64 || !F.Read(0, Dos, 64) || Dos[0] != 'M' || Dos[1] != 'Z')
        return 0;
    if (!F.Read(GetLE32(Dos + 60), H, 6) || H[0] != 'P' || H[1] != 'E' || H[2] != 0 || H[3] != 0)
        return 0;
    return Bits(GetLE16(H + 4));
}

bool IsPEFile64Bit(const std::u16string& FileName) { return GetPEMachineBits(FileName) == 2; }

std::string GetShellFolderPathA(int32_t CSIDL, bool Native)
{
    if (!Native) {
        if (CSIDL == CSIDL_PROGRAM_FILES)
            CSIDL = CSIDL_PROGRAM_FILESX86;
        else if (CSIDL == CSIDL_PROGRAM_FILES_COMMON)
            CSIDL = CSIDL_PROGRAM_FILES_COMMONX86;
    }
    return UnicodeToAnsi(GetSpecialFolderPath(CSIDL));
}
