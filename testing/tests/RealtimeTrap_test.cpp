#include "testing/RealtimeTrap.h"
#include "platform/vcl/Classes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

TEST(RealtimeTrap, AllowsWorkWithoutAllocation)
{
    vntest::AudioThreadScope Scope;
    float Buf[64] = {};
    for (float& V : Buf)
        V += 1.0f;
    EXPECT_TRUE(vntest::OnAudioThread());
}

TEST(RealtimeTrapDeathTest, AllocationAndLocksAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(({ vntest::AudioThreadScope S; std::vector<int> V(100); }), "real-time violation.*operator new");
    EXPECT_DEATH(({ vntest::AudioThreadScope S; void* volatile P = std::malloc(10); std::free(P); }), "malloc");
    static std::mutex M;
    EXPECT_DEATH(({ vntest::AudioThreadScope S; std::lock_guard<std::mutex> L(M); }), "pthread_mutex_lock");
}

// The trap stands in for the C library's allocator in every shared library: a memory stream
// growing inside libvnplatform.so reallocates there, and the backtrace shows that library.
TEST(RealtimeTrapDeathTest, AllocationInsideThePlatformLibraryAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TMemoryStream Stream;
    EXPECT_DEATH(({ vntest::AudioThreadScope S; Stream.SetSize(4096); }),
                 "real-time violation on the audio thread: realloc.*libvnplatform\\.so");
}
