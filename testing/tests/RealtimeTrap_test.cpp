#include "Units/base/testing/RealtimeTrap.h"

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
