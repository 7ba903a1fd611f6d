/*
 * Times a cycling letter by the millisecond clock: the start stores the text and interval, and a
 * step works out from the elapsed time whether a new frame is due.
 */
#include "engine/app/SearchProgress.h"

#include <algorithm>

#include "engine/mixer/EngineGUIPosts.h"
#include "platform/win/TimerQueues.h"

namespace {

constexpr int32_t SearchFrames = 21;

void ShowSearchFrame(const TWaitMsgInfo& Info, TEngineGUIPosts& Posts)
{
    Posts.ShowHintMsg(u"^." + std::u16string(1, char16_t(u'a' + Info.Pos)) + Info.Msg);
}

} // namespace

void StartSearchProgress(TWaitMsgInfo& Info, const std::u16string& Text, bool Show, int32_t Interval,
                         TEngineGUIPosts& Posts)
{
    // The interval is at least 1 because the step divides by it.
    Info = TWaitMsgInfo{timeGetTime(), 0, std::max(Interval, 1), 0, Text};
    if (Show)
        ShowSearchFrame(Info, Posts);
}

void StepSearchProgress(TWaitMsgInfo& Info, TEngineGUIPosts& Posts)
{
    ++Info.Count;
    const uint32_t Frames = (timeGetTime() - Info.Time) / uint32_t(Info.Step);
    if (Frames == 0)
        return;
    // With a 100 ms interval and 250 ms gone, two frames count and the time moves by 200, so the
    // other 50 carry over.
    Info.Time += Frames * uint32_t(Info.Step);
    Info.Pos = int32_t((uint32_t(Info.Pos) + Frames) % SearchFrames);
    ShowSearchFrame(Info, Posts);
}
