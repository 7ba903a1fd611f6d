/*
 * Checks that calls which worker threads hand over run on the main thread, in order, and that
 * errors and exit codes come back. The main thread has to take part: the tests pump messages, show
 * a modal form, wait in WaitFor or call CheckSynchronize. Results are mostly plain variables
 * without locks, since the handed-over calls write them on the thread that reads them.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/tests/ControlFixture.h"

using namespace vcltest;

namespace {

// The log and the counter belong to the test, so a worker must have ended before they go out of
// scope.
class SyncThread : public TThread {
public:
    SyncThread(int AIndex, int ACalls, std::vector<std::pair<int, int>>& ALog, int& ADone)
        : Index(AIndex), Calls(ACalls), Log(ALog), Done(ADone)
    {
    }

protected:
    void Execute() override
    {
        for (int I = 0; I < Calls; ++I)
            Synchronize([this, I] {
                EXPECT_TRUE(IsMainThread());
                Log.emplace_back(Index, I);
            });
        // Sent last: when it is counted, this worker's entries are all in the log.
        Synchronize([this] { ++Done; });
    }

private:
    int Index, Calls;
    std::vector<std::pair<int, int>>& Log; // touched on the main thread only
    int& Done;
};

using Synchronize = ApplicationTest;

TEST_F(Synchronize, CallsFromFourThreadsRunInOrderOnTheMainThreadAlsoInAModalLoop)
{
    constexpr int Threads = 4, Calls = 50;
    for (bool Modal : {false, true}) {
        SCOPED_TRACE(Modal ? "modal loop" : "application loop");
        std::vector<std::pair<int, int>> Log;
        int Done = 0;
        std::vector<std::unique_ptr<SyncThread>> Workers;
        auto StartAll = [&] {
            for (int T = 0; T < Threads; ++T) {
                Workers.push_back(std::make_unique<SyncThread>(T, Calls, Log, Done));
                Workers.back()->Start();
            }
        };
        if (Modal) {
            TForm* Main = App->CreateForm<TForm>();
            Main->Show();
            auto* Dialog = new TForm(App);
            App->OnIdle = [&](TObject&, bool& IdleDone) {
                if (Done == Threads) {
                    Dialog->ModalResult = mrOk;
                    IdleDone = false; // no wait: the loop ends now
                }
            };
            // Queued, not called, so that the workers start from inside the modal loop that is
            // under test.
            QueueCall(StartAll);
            EXPECT_EQ(Dialog->ShowModal(), mrOk);
            // The handler holds references to this pass's locals and must not outlive them.
            App->OnIdle = nullptr;
        } else {
            StartAll();
            while (Done < Threads)
                App->HandleMessage();
        }
        // Done is counted inside a worker's last call, so its Execute may still be returning here.
        for (auto& W : Workers)
            W->WaitFor();
        ASSERT_EQ(Log.size(), size_t(Threads * Calls));
        // Workers may interleave, so the order is checked per worker: (0,0) (1,0) (0,1) passes,
        // while (0,1) before (0,0) fails.
        std::vector<int> Next(Threads, 0);
        for (auto [T, I] : Log)
            EXPECT_EQ(I, Next[size_t(T)]++) << "thread " << T;
    }
}

TEST_F(Synchronize, AnyLoopThatDispatchesTheWakeUpRunsTheCalls)
{
    bool Ran = false, OnMain = false;
    std::thread Other([&] {
        SynchronizeCall([&] {
            OnMain = IsMainThread();
            Ran = true;
        });
    });
    // A loop of its own, as the window core's move and drag loops are: no idle turn.
    TMsg Msg;
    while (!Ran && GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
    Other.join();
    EXPECT_TRUE(OnMain);
}

TEST_F(Synchronize, AnErrorOfTheCallComesBackToTheCallingThread)
{
    class Failing : public TThread {
    protected:
        void Execute() override
        {
            try {
                Synchronize([] { throw EInvalidOperation(u"no"); });
            } catch (const EInvalidOperation&) {
                // WaitFor returning 7 proves that the catch ran on the worker.
                ReturnValue = 7;
            }
            // Queued calls do not wait; they run later on the main thread.
            Queue([this] { ++Queued; });
        }

    public:
        int Queued = 0;
    } Thread;
    Thread.Start();
    EXPECT_EQ(Thread.WaitFor(), 7); // the main thread runs the calls while it waits
    EXPECT_EQ(Thread.Queued, 1);
    EXPECT_FALSE(CheckSynchronize());

    // A queued call waits for the main thread's next idle turn.
    int Later = 0;
    std::thread Other([&] { QueueCall([&] { ++Later; }); });
    Other.join();
    // The other thread has ended, so the call is surely queued, yet nothing has run it.
    EXPECT_EQ(Later, 0);
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(Later, 1);
}

class ProbeThread : public TThread {
public:
    // Waits here, not in the base destructor: Execute uses this class's fields, which are gone by
    // then.
    ~ProbeThread() override
    {
        Terminate();
        WaitFor();
    }
    // -100 lies outside the nice range of -20 to 19, so it means not yet measured.
    std::atomic<int> Nice{-100};
    std::atomic<bool> Go{false};
    bool Raise = false;

protected:
    void Execute() override
    {
        // On Linux the nice value belongs to the thread, so the thread's own ID is asked.
        Nice = getpriority(PRIO_PROCESS, gettid());
        while (!Go && !Terminated())
            std::this_thread::yield();
        if (Raise)
            throw EInvalidOperation(u"failed");
        ReturnValue = 3;
    }
};

TEST_F(Synchronize, AThreadRunsAtItsPriorityAndEndsWithOnTerminateOnTheMainThread)
{
    ProbeThread Thread;
    Thread.SetPriority(TThreadPriority::tpLower);
    bool TerminatedOnMain = false;
    Thread.OnTerminate = [&](TObject&) { TerminatedOnMain = IsMainThread(); };
    EXPECT_EQ(Thread.ThreadID(), 0u);
    Thread.Start();
    while (Thread.Nice == -100)
        std::this_thread::yield();
    EXPECT_EQ(Thread.Nice, getpriority(PRIO_PROCESS, gettid()) + 5); // lower than the caller's
    EXPECT_NE(Thread.ThreadID(), 0u);
    EXPECT_NE(Thread.ThreadID(), GetCurrentThreadId());
    EXPECT_THROW(Thread.Start(), EInvalidOperation);
    Thread.Go = true;
    EXPECT_EQ(Thread.WaitFor(), 3);
    EXPECT_TRUE(Thread.Finished());
    EXPECT_TRUE(TerminatedOnMain);
    EXPECT_FALSE(Thread.FatalException);

    ProbeThread Failing;
    Failing.Raise = true;
    Failing.Go = true;
    Failing.Start();
    Failing.WaitFor();
    EXPECT_TRUE(Failing.FatalException);

    // Freed with its loop still running: it is told to stop and waited for.
    auto* Endless = new ProbeThread;
    // Go stays false, so the Terminate in the destructor has to end the loop.
    Endless->Start();
    delete Endless;
}

} // namespace
