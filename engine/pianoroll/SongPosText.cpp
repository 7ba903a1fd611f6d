/*
 * Has the song split a time into bar, step and tick, then joins the zero-padded parts with colons.
 */
#include "engine/pianoroll/SongPosText.h"

#include <string>

#include "engine/channels/SongState.h"

namespace {

std::u16string Padded(int32_t Value, int32_t Digits)
{
    const std::string S = std::to_string(Value);
    std::u16string Text(S.begin(), S.end());
    // Without this check the unsigned subtraction would wrap for numbers longer than Digits.
    if (int32_t(Text.size()) < Digits)
        Text.insert(0, size_t(Digits) - Text.size(), u'0');
    return Text;
}

} // namespace

std::u16string FormatSongPosBST(const TSongState& Song, int32_t Time, int32_t BarLength, bool Raw)
{
    const TSplitTime T = Song.SplitTimeForDisplay(Time, BarLength, false);
    const int32_t From = Raw ? 0 : 1;
    return Padded(T.Bar + From, 1) + u":" + Padded(T.Step + From, T.StepDigits) + u":" + Padded(T.Tick, T.TickDigits);
}
