// A stand-in for the ReWire device library: records the path it is given in the file named by
// VN_REWIRE_RECORD, and throws for a path ending in "throw".
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#ifndef VN_NO_EXPORT
extern "C" __attribute__((visibility("default"))) void InstallReWireDllW(const char16_t* ReWireLibPath)
{
    std::u16string Path(ReWireLibPath);
    if (const char* Record = std::getenv("VN_REWIRE_RECORD"))
        if (FILE* F = std::fopen(Record, "wb")) {
            std::fwrite(Path.c_str(), sizeof(char16_t), Path.size() + 1, F);
            std::fclose(F);
        }
    if (Path.ends_with(u"throw"))
        throw std::runtime_error("device refused");
}
#endif
