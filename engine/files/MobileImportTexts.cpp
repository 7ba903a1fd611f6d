/*
 * Composes the import's message strings; the missing-files text adapts its wording and its list to
 * the names passed in.
 */
#include "engine/files/MobileImportTexts.h"

#include <algorithm>

namespace {

constexpr size_t MobileMissingNamesListed = 10;

} // namespace

std::u16string MobileImportErrorText()
{
    return u"Error|Couldn't import the file.\r\rThis song might have been saved with an older version of Velvona "
           u"Mobile.\rIn this case just re-save it using the latest version.";
}

std::u16string MobileMissingFilesText(const std::vector<std::u16string>& Names)
{
    // Decides "file" or "files" and "that" or "those" together. An empty list takes the plural.
    const bool One = Names.size() == 1;
    const std::u16string W = One ? u"file" : u"files";
    std::u16string S = u"Warning|Some |data " + W + u"| required by this project could not be located.\r\r";
    // The smaller count keeps short lists in bounds: 3 names give 3 lines, 12 give 10, and the
    // other two are dropped without mention.
    for (size_t I = 0; I < std::min(Names.size(), MobileMissingNamesListed); ++I)
        S += Names[I] + u"\r";
    S += u"\rWould you like to have the |content library| find " + std::u16string(One ? u"that" : u"those") +
         u" missing " + W + u", which may come from the optional Velvona Mobile sample set?\r\r" +
         u"Note: you will have to reopen this project once all data has been found.";
    return S;
}
