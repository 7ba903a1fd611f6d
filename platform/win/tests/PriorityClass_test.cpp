/*
 * Sets a priority class on one thread and checks that a second, already running thread of the
 * process gets it too. The worker gives out its thread id, sleeps until Done is set and is joined
 * at the end.
 */
#include "platform/win/PriorityClass.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

// On Linux PRIO_PROCESS with a thread id gives the nice value of that one thread, so the two
// threads can be checked apart.
int NiceOf(pid_t Tid) { return getpriority(PRIO_PROCESS, id_t(Tid)); }

TEST(PriorityClass, EveryThreadOfTheProcessTakesTheClassAndComesBack)
{
    std::atomic<pid_t> Other{0};
    std::atomic<bool> Done{false};
    std::thread Worker([&] {
        Other = gettid();
        while (!Done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!Other)
        std::this_thread::yield();
    // Lowering is refused where the process could not return: nothing to check then.
    if (SetPriorityClass(BELOW_NORMAL_PRIORITY_CLASS)) {
        EXPECT_EQ(NiceOf(gettid()), 5);
        EXPECT_EQ(NiceOf(Other), 5);
        EXPECT_EQ(GetPriorityClass(), BELOW_NORMAL_PRIORITY_CLASS);
        EXPECT_TRUE(SetPriorityClass(NORMAL_PRIORITY_CLASS));
        EXPECT_EQ(NiceOf(Other), 0);
    }
    EXPECT_FALSE(SetPriorityClass(0x1234));
    EXPECT_EQ(GetPriorityClass(), NORMAL_PRIORITY_CLASS);
    Done = true;
    Worker.join();
}

} // namespace
