#include "engine/channels/ProgressGauge.h"

#include <algorithm>

#include "Units/base/AllTools_Progress.h"
#include "platform/win/CodePage.h"

namespace {
constexpr int64_t GaugeSteps = 21;
}

void TProgressGauge::ShowProgressGauge(void*, int64_t Pos, int64_t Total)
{
    if (Total <= 0)
        return;
    // A new text or a position back at the start is a new progress.
    if (ThreadProgressText != FText || Pos <= 0) {
        FText = ThreadProgressText;
        FShown = -1;
    }
    const int32_t Level = int32_t(std::clamp<int64_t>(Pos * GaugeSteps / Total, 0, GaugeSteps - 1));
    if (Level <= FShown)
        return;
    FShown = Level;
    FShowHint(u"^." + std::u16string(1, char16_t(u'a' + Level)) + Utf8ToUtf16(ThreadProgressText));
}
