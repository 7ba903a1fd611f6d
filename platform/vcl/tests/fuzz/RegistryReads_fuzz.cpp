// A settings hive on disk may be damaged or edited by hand: whatever the hive reader accepts,
// every typed read of every value answers a value or the registry error, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/vcl/Registry.h"

namespace {

// Path is from the root ("" for the root itself).
bool OpenPath(TRegistry& Reg, const std::u16string& Path)
{
    if (Path.empty()) {
        Reg.CloseKey(); // reads then go to the root key
        return true;
    }
    return Reg.OpenKeyReadOnly(u"\\" + Path);
}

void ReadEverything(TRegistry& Reg, const std::u16string& Path, int Depth)
{
    if (Depth > 8 || !OpenPath(Reg, Path))
        return;
    for (const std::u16string& Name : Reg.GetValueNames()) {
        Reg.GetDataType(Name);
        Reg.GetDataSize(Name);
        try { Reg.ReadString(Name); } catch (const ERegistryException&) {}
        try { Reg.ReadInteger(Name); } catch (const ERegistryException&) {}
        try { Reg.ReadInt64(Name); } catch (const ERegistryException&) {}
        try { Reg.ReadBool(Name); } catch (const ERegistryException&) {}
        try { Reg.ReadFloat(Name); } catch (const ERegistryException&) {}
        try { Reg.ReadBinaryData(Name); } catch (const ERegistryException&) {}
    }
    for (const std::u16string& Key : Reg.GetKeyNames())
        ReadEverything(Reg, Path.empty() ? Key : Path + u"\\" + Key, Depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Folder = [] {
        const std::string F = "/tmp/vn_registry_fuzz_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(F);
        SetRegistryReporter([](const std::u16string&) {});
        return F;
    }();
    std::error_code Error;
    std::filesystem::remove_all(Folder, Error);
    std::filesystem::create_directories(Folder, Error);
    if (FILE* F = std::fopen((Folder + "user.registry").c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    RegistryUseFiles(Folder); // drops the hive read for the last input
    TRegistry Reg(KEY_READ);
    ReadEverything(Reg, u"", 0);
    return 0;
}
