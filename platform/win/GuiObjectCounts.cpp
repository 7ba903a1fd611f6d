/*
 * Keeps the GDI figure in one process-wide atomic that TLiveGdiObject members raise and lower, and
 * takes the USER figure from the size of the window table under its lock, so the two are not one
 * joint snapshot.
 */
#include "platform/win/GuiObjectCounts.h"

#include <atomic>
#include <mutex>

#include "platform/win/WindowRecords.h"

namespace {

std::atomic<int32_t> LiveGdiObjects{0};

} // namespace

namespace wincore {

TLiveGdiObject::TLiveGdiObject() { LiveGdiObjects.fetch_add(1, std::memory_order_relaxed); }
// A copy is one more live object and its destructor will subtract one, so it has to add one here.
TLiveGdiObject::TLiveGdiObject(const TLiveGdiObject&) { LiveGdiObjects.fetch_add(1, std::memory_order_relaxed); }
TLiveGdiObject::~TLiveGdiObject() { LiveGdiObjects.fetch_sub(1, std::memory_order_relaxed); }

} // namespace wincore

TGuiObjectCounts GetGuiObjectCounts()
{
    TGuiObjectCounts Counts;
    Counts.GDI = LiveGdiObjects.load(std::memory_order_relaxed);
    wincore::TWindowTable& T = wincore::Table();
    std::lock_guard<std::recursive_mutex> Guard(T.Lock);
    Counts.USER = int32_t(T.Windows.size());
    return Counts;
}
