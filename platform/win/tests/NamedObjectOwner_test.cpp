/*
 * Checks that named objects of a killed process can be swept away while a live process keeps its
 * own. Children forked by StartOwner hold ownership in a process of their own; the test kills
 * them, reaps them, and only then sweeps or takes over. What survived is read from the name
 * listing, which matches by prefix.
 */
#include "platform/win/NamedObjectOwner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/NamedEvents.h"
#include "testing/NamedObjects.h"

namespace {

using NamedObjectOwner = vntest::TNamedObjectsTest;

// A child that owns a family with two objects until it is killed.
pid_t StartOwner(const std::string& Address)
{
    // The child writes one byte here once its objects exist, so the caller never lists or sweeps
    // too early.
    int Ready[2];
    if (pipe(Ready) != 0)
        return -1;
    const pid_t Child = fork();
    if (Child == 0) {
        TNamedObjectOwner Owner;
        const bool Owned = Owner.Acquire(Address);
        auto Memory = TNamedMapping::OpenOrCreate(Address + "_memory", 64);
        auto Event = TNamedEvent::OpenOrCreate(Address + "_evt");
        const char Ok = Owned && Memory && Event ? 1 : 0;
        if (write(Ready[1], &Ok, 1) != 1)
            _exit(1);
        // The child never leaves this scope, so no destructor releases the family; only the kill
        // ends its ownership.
        for (;;)
            pause();
    }
    // With our write end closed, the read returns 0 if the child dies first, instead of blocking.
    close(Ready[1]);
    char Ok = 0;
    const bool Started = Child > 0 && read(Ready[0], &Ok, 1) == 1 && Ok == 1;
    close(Ready[0]);
    return Started ? Child : -1;
}

TEST_F(NamedObjectOwner, SweepRemovesKilledOwnersObjectsAndKeepsLiveOnes)
{
    const std::string Killed = Address + "k", Live = Address + "l";
    const pid_t KilledPid = StartOwner(Killed), LivePid = StartOwner(Live);
    ASSERT_GT(KilledPid, 0);
    ASSERT_GT(LivePid, 0);
    auto Lockless = TNamedMapping::OpenOrCreate(Address + "n_memory", 16); // no owner at all
    ASSERT_TRUE(Lockless);
    EXPECT_EQ(ListNamedObjects(Killed).size(), 3u);

    kill(KilledPid, SIGKILL);
    // Once this returns the child has ended, and its hold on the lock with it.
    waitpid(KilledPid, nullptr, 0);
    SweepNamedObjects();
    EXPECT_TRUE(ListNamedObjects(Killed).empty());
    EXPECT_TRUE(ListNamedObjects(Address + "n").empty());
    auto LiveNames = ListNamedObjects(Live);
    std::sort(LiveNames.begin(), LiveNames.end());
    EXPECT_EQ(LiveNames, (std::vector<std::string>{Live + ".lock", Live + "_evt", Live + "_memory"}));
    EXPECT_EQ(ListNamedObjects(Address + ".lock").size(), 1u); // ours, held

    TNamedObjectOwner Second;
    EXPECT_FALSE(Second.Acquire(Live)); // the live owner holds it
    kill(LivePid, SIGKILL);
    waitpid(LivePid, nullptr, 0);
    ASSERT_TRUE(Second.Acquire(Live));
    Second.Release();
    EXPECT_TRUE(ListNamedObjects(Live).empty());
}

TEST_F(NamedObjectOwner, ReleaseUnlinksTheFamilyOnly)
{
    auto Mine = TNamedMapping::OpenOrCreate(Name("memory"), 16);
    auto Neighbour = TNamedMapping::OpenOrCreate(Address + "2_memory", 16);
    ASSERT_TRUE(Mine && Neighbour);
    Owner.Release();
    // The neighbour shares the prefix, so it is listed, but it is not in the family.
    EXPECT_EQ(ListNamedObjects(Address), std::vector<std::string>{Address + "2_memory"});
    EXPECT_TRUE(UnlinkNamedObject(Address + "2_memory"));
    Mine->Memory()[0] = 1; // mappings outlive the names
}

} // namespace
