/*
 * Runs the render block by block until RenderBlock returns false or an exception ends the loop,
 * and hands the outcome to the render's closing step.
 */
#include "engine/mixer/RenderThread.h"

#include "engine/mixer/OfflineRender.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

#include <thread>

namespace {
constexpr uint32_t RenderYieldBlocks = 16;
}

void TRenderThread::Execute()
{
    try {
        for (uint32_t Block = 1;; ++Block) {
            if (Block % RenderYieldBlocks == 0)
                std::this_thread::yield();
            if (!FRender.RenderBlock(*this))
                break;
        }
    } catch (const Exception& E) {
        // Flag and text are kept in fields because ExecuteDone passes them on later.
        FFailed = true;
        FFailure = E.Message;
    } catch (const std::exception& E) {
        FFailed = true;
        FFailure = Utf8ToUtf16(E.what());
    }
}

void TRenderThread::ExecuteDone()
{
    FRender.RenderThreadDone(FFailed, FFailure);
}
