#pragma once
// How many processors this process may really use: the ones its affinity mask allows, lowered
// to a CPU quota of its control group. Thread banks are sized by this, not by the machine's total.
#include <cstdint>
#include <string>

// Processors the calling thread may use now (at least 1).
int32_t CountUsableProcessors();

// Processors a quota of Quota microseconds per Period allows, rounded up; 0 when unlimited.
int32_t ProcessorsOfQuota(int64_t Quota, int64_t Period);

// The tightest quota limit on the control group that ProcSelfCgroup (the text of
// /proc/self/cgroup) names, or any group above it, under the hierarchy mounted at Root; 0 when
// none is set. Reads cpu.max (unified hierarchy) and cpu/cpu.cfs_quota_us (the older one).
int32_t CgroupProcessorLimit(const std::string& Root, const std::string& ProcSelfCgroup);
