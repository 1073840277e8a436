// Watches the library's log through the host log's sink: picks the network index, the run period,
// the filter weight and whether the network ran out of the DEBUG lines that carry them (the C
// interface does not return them), keeps the first ERROR line for reports, and with --verbose
// echoes every line to stderr. Each line costs a few substring searches.
#ifndef KORVEL_SIM_LIBRARY_LOG_H
#define KORVEL_SIM_LIBRARY_LOG_H

#include <string>

namespace KorvelSim {

// What one frame's (or the creation's) log lines said; -1 where no line said it.
struct LoggedFrameFacts {
    int netIndex = -1;
    int period = -1;
    float iirAlpha = -1.0f;
    bool networkRan = false;
    std::string firstError;
};

class LibraryLog {
public:
    explicit LibraryLog(bool echo);
    ~LibraryLog();  // detaches the sink and restores the level filter
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    // Starts collecting for the next call into the library.
    void Reset() { mFacts = LoggedFrameFacts{}; }
    const LoggedFrameFacts& Facts() const { return mFacts; }

    // Feeds one line; public for tests.
    void OnLine(int level, const char* tag, const char* message);

private:
    bool mEcho;
    int mPreviousMinLevel;
    LoggedFrameFacts mFacts;
};

}  // namespace KorvelSim

#endif
