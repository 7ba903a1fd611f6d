// A port's mapping file as it may be on disk: any bytes read without harm, and whatever was
// read writes back as a file that reads as the same links and writes the same bytes again.
#include "engine/midi/GenericMidiMapping.h"
#include "platform/win/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
std::string MappingFolder()
{
    static const std::string Folder = [] {
        std::string Pattern = (std::filesystem::temp_directory_path() / "velvona-mapping-fuzz-XXXXXX").string();
        if (!mkdtemp(Pattern.data()))
            std::abort();
        std::filesystem::create_directories(Pattern + "/local");
        return Pattern + "/";
    }();
    return Folder;
}

std::string PortFile() { return MappingFolder() + "local/Port 0.vnmapping"; }

std::string ReadPortFile()
{
    std::ifstream In(PortFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::ofstream(PortFile(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    const std::u16string Folder = Utf8ToUtf16(MappingFolder());
    TGenericMidiMapping First;
    First.LoadFromPath(Folder, {});
    if (First.Links.Count() == 0)
        return 0;
    if (!First.SaveToPath(Folder))
        std::abort();
    const std::string Written = ReadPortFile();
    TGenericMidiMapping Second;
    Second.LoadFromPath(Folder, {});
    if (Second.Links.Count() != First.Links.Count() || !Second.SaveToPath(Folder) || ReadPortFile() != Written)
        std::abort();
    return 0;
}
