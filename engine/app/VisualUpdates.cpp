/*
 * Turns refresh requests into queue messages, with at most one waiting per kind. A request takes
 * its kind's ready flag and pushes a message; until MarkHandled gives the flag back, further
 * requests of that kind are dropped. Delayed hints use the same path, with their text kept beside
 * the queue under a lock.
 */
#include "engine/app/VisualUpdates.h"

#include "platform/vcl/Synchronize.h"

namespace {

bool ValidKind(int32_t Kind) { return Kind >= 0 && Kind < VisualUpdateKindCount; }

} // namespace

TVisualUpdates::TVisualUpdates()
{
    // Pins the limit to the room already made, so a full queue makes Push return null instead of
    // growing.
    VisMsgQueue.SetMaxCapacity(VisMsgQueue.Capacity());
    // At 0 a flag means a request is queued, so a kind starting there could not be posted.
    for (std::atomic<uint8_t>& Ready : VisualUpdateReady)
        Ready.store(1, std::memory_order_relaxed);
}

void TVisualUpdates::QueueVisualUpdate(int32_t Kind)
{
    std::atomic<uint8_t>& Ready = VisualUpdateReady[size_t(Kind)];
    // Two posters of one kind: only the one that takes the flag queues it.
    if (Ready.exchange(0, std::memory_order_acq_rel) == 0)
        return;
    auto* Msg = static_cast<TLFFIFOMsg*>(VisMsgQueue.Push());
    if (!Msg) {
        // A full queue: the kind must stay postable, or it would never run again.
        Ready.store(1, std::memory_order_release);
        return;
    }
    Msg->ID = VisualUpdateMsg;
    Msg->Index = Kind;
    Msg->Value = 0;
    VisMsgQueue.PushNext();
}

void TVisualUpdates::PushMsg(int32_t Id, int32_t Index, int32_t Value) { VisMsgQueue.PushMsg(Id, Index, Value); }

void TVisualUpdates::ShowHintMsg(const std::u16string& Text)
{
    if (DisplayHint && !IsMainThread()) {
        ShowHintMsgDelayed(Text);
        return;
    }
    Texts.ShowHintMsg(Text);
    if (DisplayHint)
        DisplayHint(Text);
}

void TVisualUpdates::SetProjectChanged()
{
    Texts.SetProjectChanged();
    if (MarkProjectChanged)
        MarkProjectChanged();
    else
        PostVisualUpdate(7);
}

void TVisualUpdates::MarkHandled(int32_t Kind)
{
    if (ValidKind(Kind))
        VisualUpdateReady[size_t(Kind)].store(1, std::memory_order_release);
}

bool TVisualUpdates::Pending(int32_t Kind) const
{
    return ValidKind(Kind) && VisualUpdateReady[size_t(Kind)].load(std::memory_order_acquire) == 0;
}

void TVisualUpdates::RunOnGUIThread(int32_t Kind)
{
    // Running at once leaves the ready flag alone, so a request of this kind already queued still
    // gets its own turn.
    if (IsMainThread() && HandleVisualUpdate)
        HandleVisualUpdateNow(Kind);
    else
        PostVisualUpdate(Kind);
}

void TVisualUpdates::HandleVisualUpdateNow(int32_t Kind)
{
    if (HandleVisualUpdate)
        HandleVisualUpdate(Kind);
}

void TVisualUpdates::ShowHintMsgDelayed(const std::u16string& Text)
{
    {
        std::lock_guard<std::mutex> Lock(FDelayedHintLock);
        FDelayedHintText = Text;
        // A new text cancels a clear nobody has read yet; otherwise DelayedHintText would empty
        // it.
        FDelayedHintCleared.store(false);
    }
    PostVisualUpdate(10);
}

std::u16string TVisualUpdates::DelayedHintText()
{
    std::lock_guard<std::mutex> Lock(FDelayedHintLock);
    if (FDelayedHintCleared.exchange(false))
        FDelayedHintText.clear();
    return FDelayedHintText;
}

void TVisualUpdates::ClearDelayedHint()
{
    // Sets just the flag, since waiting for the text's lock could block; DelayedHintText does the
    // emptying. The flag goes before the post, so the handler finds it.
    FDelayedHintCleared.store(true);
    PostVisualUpdate(10);
}
