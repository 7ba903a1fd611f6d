#pragma once
// A family of named objects for one test: its lock keeps other processes' sweeps off the
// objects, and the test fails when any of them is left behind.
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/NamedObjectOwner.h"

namespace vntest {

class TNamedObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> Counter{0};
        Address = "test" + std::to_string(getpid()) + "-" + std::to_string(++Counter);
        ASSERT_TRUE(Owner.Acquire(Address));
    }
    void TearDown() override
    {
        Owner.Release();
        EXPECT_TRUE(ListNamedObjects(Address).empty()) << "named objects left behind";
    }
    std::string Name(const std::string& Suffix) const { return Address + "_" + Suffix; }

    std::string Address;
    TNamedObjectOwner Owner;
};

} // namespace vntest
