/*
 * Keeps the sent keys, the cursor and the timer periods in one process-wide state behind one lock.
 * Cursor changes are decided under that lock and handed to the window backend after it is
 * released, and just when something changed. ShowCursor keeps a counter and passes its sign on
 * through SetCursorShowing. Timer periods are recorded here and nothing more.
 */
#include "platform/win/Input.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "platform/win/WindowBackend.h"

namespace {

struct TInputState {
    std::mutex Lock;
    std::vector<TKeyInput> Sent;
    HCURSOR Cursor = IDC_ARROW;
    bool Showing = true;
    int32_t ShowCount = 0;
    std::vector<UINT> Periods;
};

TInputState& InputState()
{
    static TInputState S;
    return S;
}

} // namespace

UINT SendKeyboardInput(std::span<const TKeyInput> Events)
{
    std::lock_guard<std::mutex> G(InputState().Lock);
    InputState().Sent.insert(InputState().Sent.end(), Events.begin(), Events.end());
    return UINT(Events.size());
}

std::vector<TKeyInput> TakeSentKeyboardInput()
{
    std::lock_guard<std::mutex> G(InputState().Lock);
    std::vector<TKeyInput> Sent;
    Sent.swap(InputState().Sent);
    return Sent;
}

HCURSOR SetCursor(HCURSOR Cursor)
{
    HCURSOR Old;
    // Copied out so that the backend runs without the lock, which is not recursive: a call back
    // into these functions under it would deadlock.
    bool Showing;
    {
        std::lock_guard<std::mutex> G(InputState().Lock);
        Old = std::exchange(InputState().Cursor, Cursor);
        Showing = InputState().Showing;
    }
    if (Old != Cursor)
        WindowBackend().ShowCursor(Cursor, Showing);
    return Old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> G(InputState().Lock);
    return InputState().Cursor;
}

bool IsCursorShowing()
{
    std::lock_guard<std::mutex> G(InputState().Lock);
    return InputState().Showing;
}

void SetCursorShowing(bool Showing)
{
    HCURSOR Cursor;
    {
        std::lock_guard<std::mutex> G(InputState().Lock);
        if (InputState().Showing == Showing)
            return;
        InputState().Showing = Showing;
        Cursor = InputState().Cursor;
    }
    WindowBackend().ShowCursor(Cursor, Showing);
}

int32_t ShowCursor(bool Show)
{
    int32_t Count;
    {
        std::lock_guard<std::mutex> G(InputState().Lock);
        // Two hides from 0 give -2, so the first show leaves the cursor hidden at -1 and the
        // second brings it back at 0. SetCursorShowing on its own leaves this count alone.
        Count = InputState().ShowCount += Show ? 1 : -1;
    }
    SetCursorShowing(Count >= 0);
    return Count;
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
    std::lock_guard<std::mutex> G(InputState().Lock);
    InputState().Periods.push_back(Period);
    return true;
}

bool timeEndPeriod(UINT Period)
{
    std::lock_guard<std::mutex> G(InputState().Lock);
    auto& P = InputState().Periods;
    // A period begun twice is listed twice, and each end removes one entry.
    const auto Found = std::find(P.begin(), P.end(), Period);
    if (Found == P.end())
        return false;
    P.erase(Found);
    return true;
}

std::vector<UINT> ActiveTimerPeriods()
{
    std::lock_guard<std::mutex> G(InputState().Lock);
    return InputState().Periods;
}
