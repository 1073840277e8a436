// Runs jobs in child processes, at most `jobs` at a time. The library's log reaches the simulator
// through one process-wide sink, so two runs cannot share a process; a forked child has its own.
// Each child returns a short text (at most kChildResultLimit bytes) through a pipe.
#ifndef KORVEL_SIM_CHILD_JOBS_H
#define KORVEL_SIM_CHILD_JOBS_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace KorvelSim {

constexpr size_t kChildResultLimit = 16384;

struct ChildResult {
    bool exited = false;  // false: the child died on a signal or could not be started
    int exitCode = -1;
    std::string text;  // what the job returned
};

// Runs work(0) .. work(count - 1), each in its own child; results in job order. `work` runs in the
// child only: it must not rely on threads of the parent (fork copies the calling thread alone).
// Once `stop` says so, no further child is started (those running are waited for).
std::vector<ChildResult> RunInChildren(size_t count, size_t jobs,
                                       const std::function<int(size_t index, std::string& text)>& work,
                                       const std::function<bool()>& stop);

}  // namespace KorvelSim

#endif
