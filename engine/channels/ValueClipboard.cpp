/*
 * Moves control values to and from text as numbers where 1 stands for 65536. Pasting and typing
 * share one path: the text is parsed, NormalisedFromNumber limits it, and SetEventValue writes it
 * with the same flags.
 */
#include "engine/channels/ValueClipboard.h"

#include "Units/base/ClipboardTools.h"
#include "Units/base/Rounding.h"
#include "engine/channels/EventValues.h"

#include <algorithm>

namespace {

// Write, hint, control update, normalised, tweak with recording, project modified, recorded list
// and the initial value.
constexpr int32_t PastedValueFlags = 0x3F5;

} // namespace

int32_t NormalisedFromNumber(double X)
{
    // 0.25 gives 16384, and 1.5 gives 98304, cut to 65536. NaN fails the comparison and gives 0.
    return X > 0 ? int32_t(std::clamp<int64_t>(Round(X * 65536), 0, 65536)) : 0;
}

void CopyEventValue(TEventValues& Values, int32_t ID)
{
    CopyFloatToClipboard(Values.GetEventValue65536(ID, NoEventID, true) / 65536.0);
}

bool PasteEventValue(TEventValues& Values, int32_t ID)
{
    double X;
    if (!GetClipboardValue(X))
        return false;
    Values.SetEventValue(ID, NormalisedFromNumber(X), PastedValueFlags);
    return true;
}

bool TypeInEventValue(TEventValues& Values, int32_t ID)
{
    std::u16string Long;
    std::u16string Text = FloatToClipboardText(Values.GetEventValue(ID));
    double X;
    // A cancelled editor or unreadable text returns before anything is written.
    if (!Values.Links.EditName(u"Value for " + Values.GetEventIDName(ID, Long), Text) || !ParseNormalizedValue(Text, X))
        return false;
    Values.SetEventValue(ID, NormalisedFromNumber(X), PastedValueFlags);
    return true;
}
