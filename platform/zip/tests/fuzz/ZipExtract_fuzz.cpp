// A zipped project comes from anywhere: unpacking its bytes must never crash, and whatever it
// accepts or refuses, nothing may appear outside the unpack folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/CodePage.h"
#include "platform/zip/ZipMaster.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const fs::path Root = fs::temp_directory_path() / ("velvona-zip-fuzz-" + std::to_string(getpid()));
    std::error_code Ignored;
    fs::remove_all(Root, Ignored);
    fs::create_directories(Root / "box", Ignored);
    const fs::path Zip = Root / "song.zip";
    std::ofstream(Zip, std::ios::binary).write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    TZipMaster Unzip;
    Unzip.ZipFileName = Utf8ToUtf16(Zip.string());
    Unzip.ExtrBaseDir = Utf8ToUtf16((Root / "box").string() + "/");
    try {
        Unzip.Extract();
    } catch (const EZipMaster&) {
    }
    for (const auto& Entry : fs::directory_iterator(Root))
        if (Entry.path() != Zip && Entry.path() != Root / "box")
            std::abort();
    for (const auto& Entry : fs::recursive_directory_iterator(Root / "box"))
        if (Entry.is_symlink())
            std::abort();
    fs::remove_all(Root, Ignored);
    return 0;
}
