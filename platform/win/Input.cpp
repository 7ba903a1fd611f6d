#include "platform/win/Input.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

struct TInputState {
    std::mutex Lock;
    std::vector<TKeyInput> Sent;
    HCURSOR Cursor = IDC_ARROW;
    bool Showing = true;
    std::vector<UINT> Periods;
};

TInputState& State()
{
    static TInputState S;
    return S;
}

} // namespace

UINT SendKeyboardInput(std::span<const TKeyInput> Events)
{
    std::lock_guard<std::mutex> G(State().Lock);
    State().Sent.insert(State().Sent.end(), Events.begin(), Events.end());
    return UINT(Events.size());
}

std::vector<TKeyInput> TakeSentKeyboardInput()
{
    std::lock_guard<std::mutex> G(State().Lock);
    std::vector<TKeyInput> Sent;
    Sent.swap(State().Sent);
    return Sent;
}

HCURSOR SetCursor(HCURSOR Cursor)
{
    std::lock_guard<std::mutex> G(State().Lock);
    return std::exchange(State().Cursor, Cursor);
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> G(State().Lock);
    return State().Cursor;
}

bool IsCursorShowing()
{
    std::lock_guard<std::mutex> G(State().Lock);
    return State().Showing;
}

void SetCursorShowing(bool Showing)
{
    std::lock_guard<std::mutex> G(State().Lock);
    State().Showing = Showing;
}

bool timeGetDevCaps(TTimeCaps& Caps)
{
    Caps = TTimeCaps();
    return true;
}

bool timeBeginPeriod(UINT Period)
{
    const TTimeCaps Caps;
    if (Period < Caps.wPeriodMin || Period > Caps.wPeriodMax)
        return false;
    std::lock_guard<std::mutex> G(State().Lock);
    State().Periods.push_back(Period);
    return true;
}

bool timeEndPeriod(UINT Period)
{
    std::lock_guard<std::mutex> G(State().Lock);
    auto& P = State().Periods;
    const auto Found = std::find(P.begin(), P.end(), Period);
    if (Found == P.end())
        return false;
    P.erase(Found);
    return true;
}

std::vector<UINT> ActiveTimerPeriods()
{
    std::lock_guard<std::mutex> G(State().Lock);
    return State().Periods;
}
