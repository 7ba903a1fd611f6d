/*
 * Checks how the usable processor count is worked out from a time quota, from control-group files
 * and from the affinity mask. The quota cases are plain arithmetic, and the control-group cases
 * read a scratch tree, so neither depends on the host. The affinity case runs on the real system,
 * where the expected count has to allow for a quota the host may set.
 */
#include "Units/base/ProcessorCount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <stdlib.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A control-group hierarchy in a scratch folder: Write("a/cpu.max", "...") creates the file.
struct TCgroupTree {
    fs::path Root;
    TCgroupTree()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string of its
        // own.
        std::string Template = (fs::temp_directory_path() / "vn_cgroup_XXXXXX").string();
        Root = mkdtemp(Template.data());
    }
    ~TCgroupTree() { fs::remove_all(Root); }
    void Write(const std::string& Name, const std::string& Text)
    {
        fs::create_directories((Root / Name).parent_path());
        std::ofstream(Root / Name) << Text;
    }
};

} // namespace

TEST(ProcessorCount, QuotaRoundsUpAndUnlimitedIsZero)
{
    // 150000 / 100000 is 1.5 and rounds up to 2, while 0.1 of a processor still counts as 1. A
    // negative quota or a zero period means no limit, reported as 0.
    EXPECT_EQ(ProcessorsOfQuota(150000, 100000), 2);
    EXPECT_EQ(ProcessorsOfQuota(400000, 100000), 4);
    EXPECT_EQ(ProcessorsOfQuota(10000, 100000), 1);
    EXPECT_EQ(ProcessorsOfQuota(-1, 100000), 0);
    EXPECT_EQ(ProcessorsOfQuota(50000, 0), 0);
}

TEST(ProcessorCount, CgroupQuotaIsTheTightestAlongThePath)
{
    TCgroupTree T;
    T.Write("cpu.max", "max 100000\n");
    T.Write("app/cpu.max", "250000 100000\n");
    T.Write("app/job/cpu.max", "max 100000\n");
    T.Write("cpu/cpu.cfs_quota_us", "-1\n");
    T.Write("cpu/cpu.cfs_period_us", "100000\n");
    T.Write("cpu/box/cpu.cfs_quota_us", "150000\n");
    T.Write("cpu/box/cpu.cfs_period_us", "100000\n");
    const std::string Root = T.Root.string();
    struct Case {
        const char* ProcSelfCgroup;
        int32_t Limit;
    };
    // For /app/job the group itself says max, but its parent allows 250000 / 100000 = 2.5, so the
    // limit is 3. With both hierarchies named, the smaller of 2 (cpu/box) and 3 (app) wins. The
    // cpuset line names /box too, but not for the cpu controller, so it sets no limit.
    for (const Case& K : {Case{"0::/app/job\n", 3}, Case{"0::/\n", 0}, Case{"0::/elsewhere/deep\n", 0},
                          Case{"4:memory:/box\n2:cpu,cpuacct:/box\n0::/\n", 2},
                          Case{"2:cpu,cpuacct:/box\n0::/app\n", 2}, Case{"3:cpuset:/box\n", 0},
                          Case{"garbage", 0}}) {
        EXPECT_EQ(CgroupProcessorLimit(Root, K.ProcSelfCgroup), K.Limit) << K.ProcSelfCgroup;
    }
    T.Write("cpu.max", "bad text");
    EXPECT_EQ(CgroupProcessorLimit(Root, "0::/\n"), 0);
}

TEST(ProcessorCount, FollowsARestrictedAffinityMask)
{
    cpu_set_t Allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof Allowed, &Allowed), 0);
    std::vector<int> Cpus;
    for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
        if (CPU_ISSET(Cpu, &Allowed))
            Cpus.push_back(Cpu);
    // At most, not equal: a quota can push the count below the size of the mask.
    EXPECT_LE(CountUsableProcessors(), int32_t(Cpus.size()));
    std::ifstream Own("/proc/self/cgroup");
    const int32_t Quota = CgroupProcessorLimit(
        "/sys/fs/cgroup", std::string(std::istreambuf_iterator<char>(Own), std::istreambuf_iterator<char>()));
    // The mask is set on a thread of its own so the test binary keeps its processors.
    for (size_t Keep : {size_t(1), std::min<size_t>(2, Cpus.size())}) {
        int32_t Counted = 0;
        std::thread([&] {
            cpu_set_t Mask;
            CPU_ZERO(&Mask);
            for (size_t I = 0; I < Keep; ++I)
                CPU_SET(Cpus[I], &Mask);
            if (sched_setaffinity(0, sizeof Mask, &Mask) == 0)
                Counted = CountUsableProcessors();
        }).join();
        // Counted is still 0 if the mask could not be set, which fails here as well.
        EXPECT_EQ(Counted, Quota > 0 ? std::min(Quota, int32_t(Keep)) : int32_t(Keep));
    }
}
