// Kills a piece of work at a chosen file step: the work runs in a forked child traced by the test
// (ptrace), which counts the child's system calls that change files (open, chmod, write, flush,
// close, rename, unlink, ...) from the start of the work and sends SIGKILL when the child is about
// to make step number killAt. Killing at step 0, 1, 2, ... in turn until the work finishes visits
// every point at which a crash can stop a writer: a file made but empty, written in part, written
// but not flushed, flushed but not renamed, and so on.
#ifndef KORVEL_TESTS_SUPPORT_SYSCALL_KILL_H
#define KORVEL_TESTS_SUPPORT_SYSCALL_KILL_H

#include <cstdint>
#include <functional>
#include <string>

namespace KorvelTest {

struct KilledRun {
    bool traced = false;    // false: system calls cannot be traced here (qemu-user has no ptrace)
    bool killed = false;    // stopped by SIGKILL before step killAt
    bool finished = false;  // the work returned and the child exited 0
    uint32_t steps = 0;     // file steps entered before the kill or the end
    std::string lastStep;   // the call it was killed before ("openat", "rename", ...)
};

constexpr uint32_t kNeverKill = UINT32_MAX;

KilledRun RunKilledAtStep(const std::function<void()>& work, uint32_t killAt);

}  // namespace KorvelTest

#endif
