/*
 * Posts a message to each window in the shared top-level list, taking a copy under the lock so
 * that no lock is held while posting.
 */
#include "platform/win/SystemNotices.h"

#include <mutex>
#include <vector>

#include "platform/win/Messages.h"
#include "platform/win/WindowRecords.h"

void PostToTopLevelWindows(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    std::vector<HWND> Targets;
    {
        std::lock_guard<std::recursive_mutex> Guard(wincore::Table().Lock);
        Targets = wincore::Table().TopLevel;
    }
    for (HWND Wnd : Targets)
        PostMessage(Wnd, Msg, WParam, LParam);
}

void PostDisplayChange(const TRect& PrimaryArea)
{
    // 1920 by 1080 packs to 0x04380780, width in the low word.
    const uint32_t Size = uint32_t(uint16_t(PrimaryArea.Right - PrimaryArea.Left)) |
                          uint32_t(uint16_t(PrimaryArea.Bottom - PrimaryArea.Top)) << 16;
    PostToTopLevelWindows(WM_DISPLAYCHANGE, 32, LPARAM(Size));
}
