/*
 * Splits a message text into caption and body, then passes it to the installed hook or records it.
 * Hook and record share one mutex.
 */
#include "Units/base/MessageBoxHook.h"

#include <mutex>
#include <utility>

namespace {

struct THookState {
    std::mutex Lock;
    TMessageBoxHook Hook;
    std::vector<TShownMessageBox> Shown;
};

THookState& State()
{
    // Built on first use, so callers during static initialization find it ready.
    static THookState S;
    return S;
}

} // namespace

void SetMessageBoxHook(TMessageBoxHook Hook)
{
    std::lock_guard<std::mutex> G(State().Lock);
    State().Hook = std::move(Hook);
}

std::vector<TShownMessageBox> TakeShownMessageBoxes()
{
    std::lock_guard<std::mutex> G(State().Lock);
    return std::exchange(State().Shown, {});
}

int32_t HintMessageBox(const std::u16string& Text, uint32_t Flags)
{
    // "A|B|C" gives caption "A" and message "B|C".
    const size_t Bar = Text.find(u'|');
    const std::u16string Caption = Bar == std::u16string::npos ? Text : Text.substr(0, Bar);
    const std::u16string Message = Bar == std::u16string::npos ? Text : Text.substr(Bar + 1);
    TMessageBoxHook Hook;
    {
        std::lock_guard<std::mutex> G(State().Lock);
        if (!State().Hook) {
            State().Shown.push_back({Caption, Message, Flags});
            return IDOK;
        }
        // The copy stays valid if another thread replaces the hook during the call.
        Hook = State().Hook;
    }
    // Outside the lock: a box runs a message loop of its own.
    return Hook(Caption, Message, Flags);
}

void ShowDebugMessage(const std::u16string& Text, bool Show)
{
    if (Show)
        HintMessageBox(u"Debug|" + Text, MB_ICONINFORMATION);
}
