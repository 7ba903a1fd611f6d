#pragma once
// Root writes into read-only folders: tests of failing writes run their work on a thread whose
// rights to override file permissions are dropped (capabilities are per thread).
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

inline void WithoutPermissionOverride(const std::function<void()>& Work)
{
    std::thread([&] {
        __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct Data[2] = {};
        if (syscall(SYS_capget, &Header, Data) == 0) {
            Data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            syscall(SYS_capset, &Header, Data);
        }
        Work();
    }).join();
}
