/*
 * Checks import hooks on the test program itself: a hook finds the slot through which a library
 * function is called, swaps in another address and later restores the old one. The second test
 * covers the set of load hooks, which are created and removed together and here find nothing to
 * install on.
 */
#include "Units/base/DllHooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

pid_t FakeGetPid()
{
    return 4242;
}

} // namespace

TEST(ApiHook, RedirectsTheModulesOwnImportAndPutsItBack)
{
    // Read before the hook goes in, as getpid gives 4242 while it is installed.
    const pid_t Real = getpid();
    // The library name matches whatever its case.
    TApiHook H("LIBC.so.6", "getpid", nullptr);
    ASSERT_NE(H.AddressOfFunction, nullptr);
    ASSERT_NE(H.OldFunction, nullptr);
    EXPECT_FALSE(H.IsInstalled);
    EXPECT_TRUE(H.InstallHook(reinterpret_cast<void*>(&FakeGetPid)));
    EXPECT_TRUE(H.IsInstalled);
    EXPECT_EQ(getpid(), 4242);
    H.UnInstallHook();
    EXPECT_FALSE(H.IsInstalled);
    EXPECT_EQ(getpid(), Real);
    EXPECT_EQ(*H.AddressOfFunction, H.OldFunction);

    TApiHook Missing("libc.so.6", "no_such_function_here", nullptr);
    EXPECT_EQ(Missing.AddressOfFunction, nullptr);
    EXPECT_FALSE(Missing.InstallHook(reinterpret_cast<void*>(&FakeGetPid)));
    TApiHook OtherLibrary("libdoesnotexist.so", "getpid", nullptr);
    EXPECT_FALSE(OtherLibrary.InstallHook(reinterpret_cast<void*>(&FakeGetPid)));
}

TEST(DllHooks, FindNothingToSilenceInLinuxLibraries)
{
    RemoveLoadHooks();
    EXPECT_EQ(LoadHook(0), nullptr);
    SuppressErrorDialogs(true);
    InstallLoadHooks(nullptr, true);
    for (int I = 0; I < 5; ++I) {
        ASSERT_NE(LoadHook(I), nullptr);
        EXPECT_FALSE(LoadHook(I)->IsInstalled);
    }
    RemoveLoadHooks();
    EXPECT_EQ(LoadHook(4), nullptr);
    // With false only the first of the five hooks is made.
    InstallLoadHooks(nullptr, false);
    EXPECT_NE(LoadHook(0), nullptr);
    EXPECT_EQ(LoadHook(1), nullptr);
    RemoveLoadHooks();
}
