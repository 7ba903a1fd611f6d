/*
 * Maps a VST2 category number to a name, falling back on the synth flag outside the table.
 */
#include "Units/host/VST2CategoryText.h"

#include <iterator>

std::u16string VST2CategoryText(int32_t Category, bool IsSynth)
{
    static constexpr const char16_t* Names[] = {u"effect",      u"synth",       u"analysis", u"mastering",
                                                u"spacializer", u"room fx",     u"surround fx", u"restoration",
                                                u"offline",     u"shell",       u"generator"};
    // The table starts at category 1: 1 gives effect and 11 generator, while 0 and 12 take the
    // fallback.
    if (Category >= 1 && Category <= int32_t(std::size(Names)))
        return Names[Category - 1];
    return IsSynth ? u"synth" : u"effect";
}
