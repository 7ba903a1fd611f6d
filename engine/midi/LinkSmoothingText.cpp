/*
 * Formats the smoothing wheel's value as pole count and milliseconds.
 */
#include "engine/midi/LinkSmoothingText.h"

#include "Units/base/Rounding.h"
#include "platform/win/CodePage.h"

#include <cmath>
#include <cstdlib>

std::u16string LinkSmoothingText(bool On, int32_t Speed)
{
    if (!On)
        return u"^^Disabled^";
    // Speed 512 gives (11^0.5 - 1) * 100, about 232 ms; 1024 gives 1000 ms and 0 gives 0 ms.
    const int64_t Ms = Round((std::pow(11.0, std::abs(Speed) / 1024.0) - 1) * 100);
    return std::u16string(Speed > 0 ? u"^^3 poles^" : u"^^1 pole^") + Utf8ToUtf16(std::to_string(Ms)) + u"ms";
}
