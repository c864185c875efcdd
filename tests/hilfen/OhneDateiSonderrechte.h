#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// The test machines run as root, and root reads and writes whatever a file's mode says. A test of
// what a user sees with a file they cannot read gives up root's file overrides (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) for the calling thread and the threads it starts afterwards. True when the
// thread now honours file modes.
inline bool dateiSonderrechteAblegen()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct kopf{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct daten[2]{};
    if (::syscall(SYS_capget, &kopf, daten) != 0)
        return false;
    for (const int faehigkeit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        daten[faehigkeit / 32].effective &= ~(1u << (faehigkeit % 32));
    return ::syscall(SYS_capset, &kopf, daten) == 0;
}
