/*
 * Counts the processors the calling thread may run on and lowers that count to the tightest CPU
 * quota of its control groups. CountUsableProcessors reads the affinity mask and hands the text of
 * /proc/self/cgroup to CgroupProcessorLimit, which walks from each named group up to the mount
 * point. A limit of 0 stands for none, so missing files simply drop out in Tighter.
 */
#include "Units/base/ProcessorCount.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadText(const std::string& Path)
{
    std::ifstream In(Path);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The lower of two limits, 0 standing for none.
int32_t Tighter(int32_t A, int32_t B)
{
    return A == 0 ? B : B == 0 ? A : std::min(A, B);
}

// "max 100000" or "200000 100000".
int32_t LimitOfCpuMax(const std::string& Text)
{
    std::istringstream In(Text);
    std::string Quota;
    int64_t Period = 0;
    // A missing file arrives as empty text and fails here, like a file without a period.
    if (!(In >> Quota >> Period) || Quota == "max")
        return 0;
    try {
        // stoll throws for text that is no number or is out of range, which then counts as no
        // limit.
        return ProcessorsOfQuota(std::stoll(Quota), Period);
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t LimitOfCfsQuota(const std::string& Dir)
{
    int64_t Quota = 0, Period = 0;
    std::istringstream(ReadText(Dir + "/cpu.cfs_quota_us")) >> Quota;
    std::istringstream(ReadText(Dir + "/cpu.cfs_period_us")) >> Period;
    // A missing file leaves 0 and an unlimited group gives -1; both come out as no limit.
    return ProcessorsOfQuota(Quota, Period);
}

// Walks from the group's folder up to the mount, where a container sees its own group; a
// folder that is missing (a host path seen from inside a container) simply has no limit.
template <typename LimitOfDir>
int32_t LimitAlongPath(const std::string& Mount, std::string Path, LimitOfDir Limit)
{
    int32_t Result = 0;
    for (;;) {
        while (!Path.empty() && Path.back() == '/')
            Path.pop_back();
        Result = Tighter(Result, Limit(Mount + Path));
        if (Path.empty())
            return Result;
        // For "/a/b" the walk tests "/a/b", "/a" and then the mount itself with an empty path,
        // where it ends.
        Path.erase(Path.rfind('/') + 1);
    }
}

bool NamesCpuController(const std::string& Controllers)
{
    // Whole names are compared: "cpu,cpuacct" matches, "cpuset" does not.
    std::istringstream In(Controllers);
    for (std::string Name; std::getline(In, Name, ',');)
        if (Name == "cpu")
            return true;
    return false;
}

} // namespace

int32_t ProcessorsOfQuota(int64_t Quota, int64_t Period)
{
    if (Quota <= 0 || Period <= 0)
        return 0;
    // 150000 per 100000 gives 2, and 50000 per 100000 gives 1.
    return int32_t(std::max<int64_t>((Quota + Period - 1) / Period, 1));
}

int32_t CgroupProcessorLimit(const std::string& Root, const std::string& ProcSelfCgroup)
{
    int32_t Result = 0;
    std::istringstream Lines(ProcSelfCgroup);
    for (std::string Line; std::getline(Lines, Line);) {
        // hierarchy-id:controllers:path
        const size_t A = Line.find(':'), B = A == std::string::npos ? A : Line.find(':', A + 1);
        if (B == std::string::npos)
            continue;
        const std::string Controllers = Line.substr(A + 1, B - A - 1), Path = Line.substr(B + 1);
        // A line such as "0::/a" belongs to the unified hierarchy. A system may list both kinds,
        // so the loop goes on and keeps the lowest limit.
        if (Line.compare(0, A, "0") == 0 && Controllers.empty())
            Result = Tighter(Result, LimitAlongPath(Root, Path, [](const std::string& Dir) {
                                 return LimitOfCpuMax(ReadText(Dir + "/cpu.max"));
                             }));
        else if (NamesCpuController(Controllers))
            Result = Tighter(Result, LimitAlongPath(Root + "/cpu", Path, LimitOfCfsQuota));
    }
    return Result;
}

int32_t CountUsableProcessors()
{
    int32_t Count = 0;
    cpu_set_t Mask;
    // Fails when the kernel's mask is larger than cpu_set_t; the count of online processors is
    // used then.
    if (sched_getaffinity(0, sizeof Mask, &Mask) == 0)
        Count = CPU_COUNT(&Mask);
    if (Count <= 0) {
        const long Online = sysconf(_SC_NPROCESSORS_ONLN);
        Count = Online > 0 ? int32_t(Online) : 1;
    }
    // Count is at least 1 here, so the result is too: 16 processors with a limit of 4 give 4, and
    // with 0 they stay 16.
    return Tighter(Count, CgroupProcessorLimit("/sys/fs/cgroup", ReadText("/proc/self/cgroup")));
}
