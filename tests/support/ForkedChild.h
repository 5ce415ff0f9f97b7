#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ecs_test {

// Arms a SIGKILL for the calling process `delay` from now, as a power cut would come at a
// moment nobody chose; false when it cannot.
inline bool killAfter(std::chrono::nanoseconds delay)
{
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGKILL;
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) {
        return false;
    }
    itimerspec when{};
    const auto ns = std::max<long long>(delay.count(), 1);
    when.it_value.tv_sec = static_cast<time_t>(ns / 1000000000LL);
    when.it_value.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return ::timer_settime(timer, 0, &when, nullptr) == 0;
}

// How a child process ended.
struct ChildEnd {
    bool exited = false;
    int code = -1;
    int signal = 0;

    bool exitedWith(int expected) const { return exited && code == expected; }
    bool killedBy(int expected) const { return !exited && signal == expected; }
    std::string describe() const
    {
        if (exited) {
            return "exited with " + std::to_string(code);
        }
        return signal != 0 ? std::string("killed by signal ") + std::to_string(signal) + " (" +
                                 ::strsignal(signal) + ")"
                           : std::string("not started");
    }
};

// Runs `body` in a forked child and waits for it. The child ends with body's result and never
// returns into the test (no destructors, no test framework); a child that hangs is ended by
// SIGALRM after `limitSeconds`. The body reports by its result only: assertions belong to the
// parent.
inline ChildEnd runInChild(const std::function<int()>& body, unsigned limitSeconds = 60)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(limitSeconds);
        int code = 125;
        try {
            code = body();
        } catch (...) {
            code = 126;
        }
        ::_exit(code);
    }
    ChildEnd end;
    if (pid < 0) {
        return end;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return end;
        }
    }
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// In a child: gives up the capabilities that let root read and search past file
// permissions, so that a file without read permission cannot be opened. False when they
// cannot be given up.
inline bool dropFilePermissionOverride()
{
    if (::geteuid() != 0) {
        return true;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    for (const unsigned capability : {unsigned(CAP_DAC_OVERRIDE), unsigned(CAP_DAC_READ_SEARCH)}) {
        data[0].effective &= ~(1u << capability);
        data[0].permitted &= ~(1u << capability);
        data[0].inheritable &= ~(1u << capability);
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// In a child: makes every rename that asks to exchange two names fail with EINVAL, as on a
// file system that cannot exchange. False where this cannot be arranged.
inline bool refuseRenameExchange()
{
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    constexpr unsigned kExchange = 1u << 1; // RENAME_EXCHANGE
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
        // The flags, the fifth argument; its low word on these little-endian machines.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 4 * sizeof(__u64)),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kExchange, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
#endif
}

} // namespace ecs_test
