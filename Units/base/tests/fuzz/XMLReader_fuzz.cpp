// Parses arbitrary text with both readers: either a tree comes out, which is then written, or
// the malformed-file error; nothing else may happen.
#include <cstdint>
#include <string_view>

#include "Units/base/XMLReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    TXMLFile Light;
    TXMLFile_LibXmlParser Full;
    for (TXMLFile* Doc : {static_cast<TXMLFile*>(&Light), static_cast<TXMLFile*>(&Full)}) {
        for (bool Required : {true, false}) {
            Doc->XmlTagRequired = Required;
            try {
                Doc->Parse(Text);
            } catch (const EXMLReadError&) {
            }
            std::vector<std::string> Lines;
            Doc->Write(Lines);
        }
    }
    return 0;
}
