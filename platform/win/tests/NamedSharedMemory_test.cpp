/*
 * Checks how mappings opened by one name share memory, who may open them and how they grow. One
 * test forks a peer and varies which process creates the object; the others open the same name
 * again, or a prepared object, within one process. Names that cannot be used must give an empty
 * path and no mapping.
 */
#include "platform/win/NamedSharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "testing/NamedObjects.h"

namespace {

using NamedSharedMemory = vntest::TNamedObjectsTest;

TEST_F(NamedSharedMemory, TwoProcessesShareOneObjectWhicheverOpensFirst)
{
    // Each order gets its own name, so the second pass cannot find the object of the first.
    for (const bool ChildFirst : {false, true}) {
        const std::string N = Name(ChildFirst ? "childfirst" : "parentfirst");
        std::unique_ptr<TNamedMapping> Mine;
        if (!ChildFirst)
            Mine = TNamedMapping::OpenOrCreate(N, 4096);
        const pid_t Child = fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            auto Theirs = TNamedMapping::OpenOrCreate(N, 4096);
            if (!Theirs)
                _exit(1);
            std::memcpy(Theirs->Memory() + 4000, "peer", 4);
            // _exit skips the fixture's teardown in the child, which would otherwise run there on
            // the parent's objects.
            _exit(0);
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Child, &Status, 0), Child);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        if (ChildFirst)
            Mine = TNamedMapping::OpenOrCreate(N, 4096);
        ASSERT_TRUE(Mine);
        EXPECT_EQ(std::memcmp(Mine->Memory() + 4000, "peer", 4), 0);
    }
}

TEST_F(NamedSharedMemory, IsPrivateToTheUserAndRefusesObjectsOpenToOthers)
{
    const std::string N = Name("mode");
    auto M = TNamedMapping::OpenOrCreate(N, 16);
    ASSERT_TRUE(M);
    struct stat St;
    ASSERT_EQ(stat(("/dev/shm/vnb-" + N).c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u);

    const std::string Open = Name("open");
    // With the mask cleared the object really gets mode 0644; a mask of 077 would make it 0600,
    // and there would be nothing to refuse.
    const mode_t OldMask = umask(0);
    const int Fd = shm_open(NamedObjectPath(Open).c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    umask(OldMask);
    ASSERT_GE(Fd, 0);
    close(Fd);
    EXPECT_FALSE(TNamedMapping::OpenOrCreate(Open, 16));
}

TEST_F(NamedSharedMemory, ShortObjectIsGrownSoItsPagesCanBeTouched)
{
    const std::string N = Name("short");
    auto Small = TNamedMapping::OpenOrCreate(N, 100);
    ASSERT_TRUE(Small);
    auto Large = TNamedMapping::OpenOrCreate(N, 3 * 4096);
    ASSERT_TRUE(Large);
    // Byte 12287 lies in the third page, while the object was first made for 100 bytes, which fill
    // only part of one.
    Large->Memory()[3 * 4096 - 1] = 7; // SIGBUS if the object were still short
    Small->Memory()[0] = 5;
    EXPECT_EQ(Large->Memory()[0], 5);
    // Opening with a smaller size never shrinks it.
    auto Again = TNamedMapping::OpenOrCreate(N, 10);
    ASSERT_TRUE(Again);
    EXPECT_EQ(Large->Memory()[3 * 4096 - 1], 7);
}

TEST(NamedObjectNames, UnusableNamesAndSizesAreRefused)
{
    for (const std::string& Bad : {std::string(), std::string("a/b"), std::string(300, 'x')}) {
        EXPECT_EQ(NamedObjectPath(Bad), "") << Bad;
        EXPECT_FALSE(TNamedMapping::OpenOrCreate(Bad, 16)) << Bad;
    }
    EXPECT_EQ(NamedObjectPath("x_memory"), "/vnb-x_memory");
    EXPECT_FALSE(TNamedMapping::OpenOrCreate("unused-zero-size", 0));
}

} // namespace
