/*
 * Routes the host log into an object's list while it lives. Destruction clears the sink rather
 * than restoring an earlier one, so captures must not be nested.
 */
#include "LogCapture.h"

#include "hilog/host_log.h"

namespace KorvelTest {

std::string LogLine::text() const {
    // In "[Run.12] done" close is 7 and the text is "done"; a message without a bracketed prefix
    // comes back whole.
    size_t close = message.find(']');
    if (message.empty() || message[0] != '[' || close == std::string::npos) {
        return message;
    }
    size_t start = message.find_first_not_of(' ', close + 1);
    return start == std::string::npos ? std::string() : message.substr(start);
}

LogCapture::LogCapture(int minLevel) : previousLevel_(HostLogGetMinLevel()) {
    HostLogSetMinLevel(minLevel);
    HostLogSetSink(&LogCapture::Sink, this);
}

LogCapture::~LogCapture() {
    HostLogSetSink(nullptr, nullptr);
    HostLogSetMinLevel(previousLevel_);
}

bool LogCapture::Contains(int level, const std::string& fragment) const {
    for (const LogLine& line : lines_) {
        if (line.level == level && line.text().find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogCapture::Sink(void* context, int level, const char* tag, const char* message) {
    static_cast<LogCapture*>(context)->lines_.push_back(LogLine{level, tag, message});
}

}  // namespace KorvelTest
