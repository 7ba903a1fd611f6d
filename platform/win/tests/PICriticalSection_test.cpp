/*
 * Checks re-entry, ownership by thread and use from an audio thread. Since the owner may always
 * enter again, exclusion can only be seen from a second thread, which TryFromOtherThread provides.
 * Each Enter or successful TryEnter needs its own Leave.
 */
#include "platform/win/PICriticalSection.h"

#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

bool TryFromOtherThread(TPICriticalSection& Section)
{
    bool Entered = false;
    std::thread([&] {
        Entered = Section.TryEnter();
        if (Entered)
            Section.Leave();
    }).join();
    // The join above comes first, so the captured result is complete and the section is left
    // again.
    return Entered;
}

} // namespace

TEST(PICriticalSection, ReentersAndStaysHeldUntilTheLastLeave)
{
    TPICriticalSection Section;
    EXPECT_FALSE(Section.IsHeldByCurrentThread());
    Section.Enter();
    Section.Enter();
    EXPECT_TRUE(Section.TryEnter());
    // Two Enter calls and one TryEnter, so three Leave calls must follow.
    EXPECT_EQ(Section.Depth(), 3);
    EXPECT_TRUE(Section.IsHeldByCurrentThread());
    EXPECT_FALSE(TryFromOtherThread(Section));
    Section.Leave();
    Section.Leave();
    EXPECT_FALSE(TryFromOtherThread(Section));
    Section.Leave();
    EXPECT_FALSE(Section.IsHeldByCurrentThread());
    EXPECT_TRUE(TryFromOtherThread(Section));
}

TEST(PICriticalSection, AnotherThreadsHoldIsNotOurs)
{
    TPICriticalSection Section;
    std::thread([&] { Section.Enter(); EXPECT_TRUE(Section.IsHeldByCurrentThread()); Section.Leave(); }).join();
    std::thread Holder;
    {
        TPICriticalSectionLock Lock(Section);
        Holder = std::thread([&] { EXPECT_FALSE(Section.IsHeldByCurrentThread()); });
        // Joined inside the scope, so the other thread asks while the lock is still held.
        Holder.join();
    }
    EXPECT_TRUE(TryFromOtherThread(Section));
}

TEST(PICriticalSection, AnAudioThreadEntersWithoutTrippingTheTrap)
{
    TPICriticalSection Section;
    vntest::AudioThreadScope Audio;
    TPICriticalSectionLock Outer(Section);
    TPICriticalSectionLock Inner(Section);
    EXPECT_EQ(Section.Depth(), 2);
}
