#include "LibraryLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hilog/host_log.h"

namespace KorvelSim {
namespace {

constexpr int kLevelDebug = 3;
constexpr int kLevelError = 6;

// The lines the facts come from (their fixed parts):
//   "... faceNum = %u, aeLV=%d, netIndex = %d"                     network chosen for the frame
//   "... motion %d, stable %d, period %d, iir_alpha last%f, ..."   stability: period and weight
//   "... out of LTMNpuProcess ! callTimes = %d, result = %d"       the network ran
constexpr char kNetIndexMarker[] = "netIndex = ";
constexpr char kPeriodMarker[] = ", period ";
constexpr char kAlphaMarker[] = "iir_alpha last";
constexpr char kRanMarker[] = "out of LTMNpuProcess";

void Sink(void* context, int level, const char* tag, const char* message) {
    static_cast<LibraryLog*>(context)->OnLine(level, tag, message);
}

char LevelLetter(int level) {
    switch (level) {
        case 3:
            return 'D';
        case 4:
            return 'I';
        case 5:
            return 'W';
        case 6:
            return 'E';
        default:
            return 'F';
    }
}

}  // namespace

LibraryLog::LibraryLog(bool echo) : mEcho(echo), mPreviousMinLevel(HostLogGetMinLevel()) {
    HostLogSetMinLevel(kLevelDebug);
    HostLogSetSink(Sink, this);
}

LibraryLog::~LibraryLog() {
    HostLogSetSink(nullptr, nullptr);
    HostLogSetMinLevel(mPreviousMinLevel);
}

void LibraryLog::OnLine(int level, const char* tag, const char* message) {
    if (mEcho) {
        std::fprintf(stderr, "%c %s: %s\n", LevelLetter(level), tag, message);
    }
    if (level >= kLevelError) {
        if (mFacts.firstError.empty()) {
            mFacts.firstError = message;
        }
        return;
    }
    if (level != kLevelDebug) {
        return;
    }
    if (const char* netIndex = std::strstr(message, kNetIndexMarker)) {
        mFacts.netIndex = std::atoi(netIndex + sizeof(kNetIndexMarker) - 1);
    } else if (const char* alpha = std::strstr(message, kAlphaMarker)) {
        const char* period = std::strstr(message, kPeriodMarker);
        if (period != nullptr && period < alpha) {
            mFacts.period = std::atoi(period + sizeof(kPeriodMarker) - 1);
            mFacts.iirAlpha = std::strtof(alpha + sizeof(kAlphaMarker) - 1, nullptr);
        }
    } else if (std::strstr(message, kRanMarker) != nullptr) {
        mFacts.networkRan = true;
    }
}

}  // namespace KorvelSim
