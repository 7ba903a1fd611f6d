#pragma once
// The thread of an offline render: the mixer thread's start, then the render loop in blocks,
// giving up its time slice every 16 blocks; whatever ends the loop, the render's end runs on
// the GUI thread, followed by the warning when it ended by an exception.
#include "engine/mixer/MixerThread.h"

#include <string>

class TOfflineRender;

class TRenderThread : public TMixerThread {
public:
    TRenderThread(TOfflineRender& Render, const std::atomic<TThreadPriority>& Priority)
        : TMixerThread(Priority), FRender(Render) {}

protected:
    void Execute() override;
    void ExecuteDone() override;

private:
    TOfflineRender& FRender;
    bool FFailed = false;
    std::u16string FFailure;
};
