// Captures the library's log lines for a test's lifetime (at DEBUG and above unless told otherwise).
#ifndef KORVEL_TESTS_SUPPORT_LOG_CAPTURE_H
#define KORVEL_TESTS_SUPPORT_LOG_CAPTURE_H

#include <string>
#include <vector>

namespace KorvelTest {

struct LogLine {
    int level;
    std::string tag;
    std::string message;       // as formatted, trailing newlines removed
    std::string text() const;  // the message after its "[function.line]" prefix, leading blank removed
};

class LogCapture {
public:
    explicit LogCapture(int minLevel = 3);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    // True when a line of that level has text() containing the fragment.
    bool Contains(int level, const std::string& fragment) const;
    void Clear() { lines_.clear(); }

private:
    static void Sink(void* context, int level, const char* tag, const char* message);
    std::vector<LogLine> lines_;
    int previousLevel_;
};

}  // namespace KorvelTest

#endif
