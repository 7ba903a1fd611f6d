/*
 * Owns the thread on which GTK runs and carries work to it. The constructor waits until Run has
 * opened the display or failed; from then on Post queues work and RunPosted runs it inside the
 * main loop.
 */
#include "platform/x11/GdkDisplayThread.h"

#include <future>

#include <gtk/gtk.h>

namespace gdkdesk {

TGdkDisplayThread::TGdkDisplayThread()
{
    // Our display contexts scale themselves: GDK must not.
    g_setenv("GDK_SCALE", "1", true);
    // Both are set before the thread starts, since GDK reads them as it opens the display.
    g_setenv("GDK_DPI_SCALE", "1", true);
    std::promise<void> Opened;
    std::future<void> Done = Opened.get_future();
    FThread = std::thread([this, &Opened] { Run(&Opened); });
    Done.wait();
    if (!FStarted)
        FThread.join();
}

TGdkDisplayThread::~TGdkDisplayThread()
{
    if (!FStarted)
        return;
    // The quit goes through the queue, so it cannot come before g_main_loop_run has begun and be
    // lost.
    Post([this] { g_main_loop_quit(static_cast<GMainLoop*>(FLoop)); });
    FThread.join();
}

void TGdkDisplayThread::Run(std::promise<void>* Opened)
{
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr) || !gdk_display_get_default()) {
        FFailure = "Cannot open the display";
        if (const char* Name = g_getenv("DISPLAY"))
            FFailure += std::string(" \"") + Name + "\"";
        Opened->set_value();
        return;
    }
    GMainLoop* Loop = g_main_loop_new(nullptr, false);
    FLoop = Loop;
    FStarted = true;
    // FFailure, FLoop and FStarted are set before the promise, which makes them visible to the
    // constructor's thread.
    Opened->set_value();
    g_main_loop_run(Loop);
    // Work posted after the quit still runs, so that nobody waits for it in vain.
    RunPosted(this);
    g_main_loop_unref(Loop);
}

void TGdkDisplayThread::Post(std::function<void()> Work)
{
    if (OnThread()) {
        Work();
        return;
    }
    std::lock_guard<std::mutex> Guard(FLock);
    FPosted.push_back(std::move(Work));
    // One idle source serves all work queued until RunPosted takes it.
    if (!FScheduled) {
        FScheduled = true;
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, &TGdkDisplayThread::RunPosted, this, nullptr);
    }
}

int TGdkDisplayThread::RunPosted(void* Data)
{
    auto* Self = static_cast<TGdkDisplayThread*>(Data);
    std::deque<std::function<void()>> Work;
    {
        std::lock_guard<std::mutex> Guard(Self->FLock);
        // Taken under the lock but run without it, so other threads can go on posting; what they
        // add schedules a new round.
        Work.swap(Self->FPosted);
        Self->FScheduled = false;
    }
    for (auto& W : Work)
        W();
    return G_SOURCE_REMOVE;
}

} // namespace gdkdesk
