#pragma once
// The road from the engine's threads to the GUI thread: refresh requests of a numbered kind,
// coalesced so that any number of requests between two drains cost one action, and the messages
// of the visual message queue. Any thread posts; the main window's refresh drains the queue once
// a frame and hands the kinds back here. Hints, the project-changed mark and the debug log are
// kept by the recording posts until the hint bar and the debug log window exist.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "Units/base/QuickLFLists.h"
#include "engine/mixer/EngineGUIPosts.h"

constexpr int32_t VisualUpdateKindCount = 25;
// Room made up front, so that a post from the audio thread never allocates; messages past it
// are dropped (a refresh request stays pending until it fits).
constexpr int32_t VisMsgQueueCapacity = 4096;
// The queue's message kind of a refresh request.
constexpr int32_t VisualUpdateMsg = 0;

class TVisualUpdates final : public TEngineGUIPosts {
public:
    TVisualUpdates();

    // Any thread; never blocks nor allocates. The common case, already pending, costs one load.
    void PostVisualUpdate(int32_t Kind) override
    {
        if (uint32_t(Kind) < uint32_t(VisualUpdateKindCount) &&
            VisualUpdateReady[size_t(Kind)].load(std::memory_order_relaxed) != 0)
            QueueVisualUpdate(Kind);
    }
    void PushMsg(int32_t Id, int32_t Index, int32_t Value) override;
    // Kept by the recording posts and shown by the installed display; off the GUI thread the
    // display gets it through the delayed hint, so no other thread touches a window.
    void ShowHintMsg(const std::u16string& Text) override;
    void SetProjectChanged() override;
    void AppendDebugLogLine(const std::string& Text) override { Texts.AppendDebugLogLine(Text); }

    // GUI thread: the kind may be requested again, from the start of its action on.
    void MarkHandled(int32_t Kind);
    // On the GUI thread the action runs at once (when a handler is installed), elsewhere it is
    // posted.
    void RunOnGUIThread(int32_t Kind);
    void HandleVisualUpdateNow(int32_t Kind);
    bool Pending(int32_t Kind) const;

    // Any thread but the audio thread: the text waits for the GUI thread (kind 10); only the
    // last one left before it runs is shown.
    void ShowHintMsgDelayed(const std::u16string& Text);
    std::u16string DelayedHintText();
    // Any thread, the audio thread too: the delayed hint becomes empty; never blocks.
    void ClearDelayedHint();

    // The GUI thread's handler of a kind; the main window's refresh installs it.
    std::function<void(int32_t)> HandleVisualUpdate;
    // The project's changed mark (set to 1), which posts kind 7 when it changes; without one
    // every change posts kind 7.
    std::function<void()> MarkProjectChanged;
    // The GUI thread's display of a hint; the main window installs it.
    std::function<void(const std::u16string&)> DisplayHint;

    TLFMsgHandler_MW VisMsgQueue{VisMsgQueueCapacity + 1};
    TRecordingGUIPosts Texts;

    // Values handed over with kinds 8, 9 and 19.
    std::atomic<int32_t> RequestedPlayState{-1};
    std::atomic<double> RequestedSongPos{0};
    std::atomic<int32_t> RequestedPausePos{-1};  // ticks, -1 none

private:
    void QueueVisualUpdate(int32_t Kind);

    std::mutex FDelayedHintLock;
    std::u16string FDelayedHintText;
    std::atomic<bool> FDelayedHintCleared{false};
    // 1 no request pending, 0 one queued.
    std::array<std::atomic<uint8_t>, VisualUpdateKindCount> VisualUpdateReady;
};
