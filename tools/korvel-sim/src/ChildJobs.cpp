/*
 * Forks one child per job and collects each child's exit status and text through its own pipe. The
 * parent fills up to the allowed number of children, then blocks until one ends, reads its pipe
 * and starts the next. Results are stored by job index, so their order does not depend on which
 * child ends first.
 */
#include "ChildJobs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

namespace KorvelSim {
namespace {

struct Running {
    size_t index;
    int readEnd;
};

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        done += static_cast<size_t>(written);
    }
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file or an error ends the text. End of file comes only once no process holds the
        // write end any more.
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

std::vector<ChildResult> RunInChildren(size_t count, size_t jobs,
                                       const std::function<int(size_t index, std::string& text)>& work,
                                       const std::function<bool()>& stop) {
    std::vector<ChildResult> results(count);
    std::map<pid_t, Running> running;
    size_t next = 0;
    jobs = std::max<size_t>(1, jobs);
    while ((next < count && !stop()) || !running.empty()) {
        while (next < count && running.size() < jobs && !stop()) {
            int fds[2];
            if (pipe(fds) != 0) {
                // The job is skipped and its result keeps the defaults, as it does when fork
                // fails.
                ++next;
                continue;
            }
            // Unflushed output would be copied into the child and printed twice.
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                std::string text;
                const int code = work(next, text);
                // The pipe holds the text until the parent reads it after the child's exit.
                text.resize(std::min(text.size(), kChildResultLimit));
                WriteAll(fds[1], text);
                std::fflush(stdout);
                std::fflush(stderr);
                // Leaves without running the exit handlers and static destructors inherited from
                // the parent.
                _exit(code);
            }
            // Closed before the next fork, so no later child inherits it and ReadAll sees the end.
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
            } else {
                running[pid] = Running{next, fds[0]};
            }
            ++next;
        }
        if (running.empty()) {
            continue;
        }
        int status = 0;
        // Waits for any child of the process; one not started here is reaped and ignored.
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        const auto it = running.find(done);
        if (it == running.end()) {
            continue;
        }
        ChildResult& result = results[it->second.index];
        result.text = ReadAll(it->second.readEnd);
        close(it->second.readEnd);
        result.exited = WIFEXITED(status);
        result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
        running.erase(it);
    }
    return results;
}

}  // namespace KorvelSim
