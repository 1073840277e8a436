#include "SyscallKill.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace KorvelTest {
namespace {

constexpr int kCannotTrace = 97;

// The calls that change files or their names: the steps a crash can fall between. Other calls
// (clocks, memory, locks) change nothing on disk, and some come and go from run to run.
struct Step {
    long nr;
    const char* name;
};
const Step kSteps[] = {
    {SYS_openat, "openat"},       {SYS_fchmod, "fchmod"},       {SYS_write, "write"},
    {SYS_pwrite64, "pwrite64"},   {SYS_ftruncate, "ftruncate"}, {SYS_fsync, "fsync"},
    {SYS_fdatasync, "fdatasync"}, {SYS_close, "close"},         {SYS_renameat, "renameat"},
    {SYS_renameat2, "renameat2"}, {SYS_unlinkat, "unlinkat"},
#ifdef SYS_open
    {SYS_open, "open"},
#endif
#ifdef SYS_rename
    {SYS_rename, "rename"},
#endif
#ifdef SYS_unlink
    {SYS_unlink, "unlink"},
#endif
};

const char* StepName(uint64_t nr) {
    for (const Step& step : kSteps) {
        if (static_cast<uint64_t>(step.nr) == nr) {
            return step.name;
        }
    }
    return nullptr;
}

void* Arg(long value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

}  // namespace

KilledRun RunKilledAtStep(const std::function<void()>& work, uint32_t killAt) {
    KilledRun run;
    const pid_t child = fork();
    if (child < 0) {
        return run;
    }
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(kCannotTrace);
        }
        raise(SIGSTOP);
        work();
        // No exit handlers: the sanitizers' leak check cannot run in a traced process.
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        return run;  // exited at once: PTRACE_TRACEME refused
    }
    run.traced =
        ptrace(PTRACE_SETOPTIONS, child, nullptr, Arg(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) == 0;
    int pendingSignal = 0;
    while (run.traced) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, Arg(pendingSignal)) != 0 ||
            waitpid(child, &status, 0) != child) {
            break;
        }
        pendingSignal = 0;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            return run;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pendingSignal = WSTOPSIG(status);  // a signal of the child's own: deliver it
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, Arg(sizeof(info)), &info) <= 0) {
            run.traced = false;  // a kernel before 5.3
            break;
        }
        const char* step = info.op == PTRACE_SYSCALL_INFO_ENTRY ? StepName(info.entry.nr) : nullptr;
        if (step == nullptr) {
            continue;
        }
        if (run.steps == killAt) {
            run.lastStep = step;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            run.killed = true;
            return run;
        }
        ++run.steps;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return run;
}

}  // namespace KorvelTest
