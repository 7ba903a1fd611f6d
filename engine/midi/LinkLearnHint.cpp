/*
 * Formats the learn hint from the incoming event; IsIncrement chooses between knob (0), endless
 * knob (1) and switch (anything else).
 */
#include "engine/midi/LinkLearnHint.h"

#include "engine/midi/MIDIProcessParams.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <string>

namespace {
constexpr int64_t LearnGaugeSteps = 20;

std::u16string LearnNumber(int32_t Value) { return Utf8ToUtf16(std::to_string(Value)); }
} // namespace

std::u16string LinkLearnHintText(const TMIDIProcessParams& P)
{
    switch (P.IsIncrement) {
    case 0: {
        // OutEV 32768 gives step 10 and the letter k. The clamp keeps the letter within a to u,
        // and the 64-bit product cannot overflow.
        const int64_t Step = std::clamp<int64_t>(int64_t(P.OutEV) * LearnGaugeSteps / 65536, 0, LearnGaugeSteps);
        return u"^." + std::u16string(1, char16_t(u'a' + Step)) + u"^^" + LearnNumber(P.InEV) + u" ^Absolute knob";
    }
    case 1:
        return u"^^" + (P.OutEV > 0 ? u"Increment +" + LearnNumber(P.OutEV) : u"Decrement " + LearnNumber(P.OutEV)) +
               u"^Endless knob";
    default:
        return u"Switch";
    }
}
