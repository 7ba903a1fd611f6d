/*
 * Keeps the pictures of made cursors in one process-wide table, keyed by handle and guarded by its
 * mutex. Pictures are copied in and out under the lock, so no caller holds a reference into the
 * table.
 */
#include "platform/win/Cursors.h"

#include <map>
#include <mutex>

namespace {

struct TCursorTable {
    std::mutex Lock;
    std::map<HCURSOR, TIconInfo> Made;
    HCURSOR Next = 0x10000; // above the standard cursors' numbers
};

TCursorTable& Cursors()
{
    static TCursorTable T;
    return T;
}

} // namespace

HCURSOR CreateIconIndirect(const TIconInfo& Info)
{
    const TCursorPicture& P = Info.Color;
    // Widening to size_t before the product keeps large sides from overflowing int32_t.
    if (P.Width <= 0 || P.Height <= 0 || P.Pixels.size() != size_t(P.Width) * size_t(P.Height) ||
        Info.xHotspot >= uint32_t(P.Width) || Info.yHotspot >= uint32_t(P.Height))
        return 0;
    TCursorTable& T = Cursors();
    std::lock_guard<std::mutex> Guard(T.Lock);
    // Handles only count up, so a destroyed cursor's handle is not given out again.
    HCURSOR Cursor = T.Next++;
    T.Made.emplace(Cursor, Info);
    return Cursor;
}

bool DestroyCursor(HCURSOR Cursor)
{
    TCursorTable& T = Cursors();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return T.Made.erase(Cursor) > 0;
}

bool GetIconInfo(HCURSOR Cursor, TIconInfo& Info)
{
    TCursorTable& T = Cursors();
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto Found = T.Made.find(Cursor);
    if (Found == T.Made.end())
        return false;
    Info = Found->second;
    return true;
}
