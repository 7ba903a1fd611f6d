// A plugin description from outside: reading it gives some result whatever it holds, and the
// result written out and read again reads the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Units/host/PluginNFOFiles.h"
#include "platform/win/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = "/tmp/vn_nfo_fuzz_" + std::to_string(getpid()) + ".nfo";
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
    TPluginScanResult R;
    ReadScanResultFromFile(Utf8ToUtf16(Path), R, true);
    const std::string Text = PluginNFOText(false, R);
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Text.data(), 1, Text.size(), F);
        std::fclose(F);
    }
    TPluginScanResult Again;
    ReadScanResultFromFile(Utf8ToUtf16(Path), Again, false);
    if (PluginNFOText(false, Again) != Text)
        std::abort();
    unlink(Path.c_str());
    return 0;
}
