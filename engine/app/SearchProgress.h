#pragma once
// A busy indicator in the hint bar for long searches: a gauge hint whose level letter cycles
// through 21 frames, one frame per interval, stepped from the search's own loop. GUI thread.
#include <cstdint>
#include <string>

class TEngineGUIPosts;

struct TWaitMsgInfo {
    uint32_t Time = 0;  // multimedia milliseconds of the frame shown
    int32_t Pos = 0;    // frame 0..20
    int32_t Step = 1;   // the interval in milliseconds
    int32_t Count = 0;
    std::u16string Msg;
};

void StartSearchProgress(TWaitMsgInfo& Info, const std::u16string& Text, bool Show, int32_t Interval,
                         TEngineGUIPosts& Posts);
void StepSearchProgress(TWaitMsgInfo& Info, TEngineGUIPosts& Posts);
