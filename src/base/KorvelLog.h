// The library's log lines: type 3 (core), domain 0xD002BA9, tag "KORVEL_V20240307", each message
// starting with "[%s.%-4d]" for the logging function and line.
//
//   KORVEL_LOG(LOG_INFO, "[%s.%-4d] [ltm+] KorvelCreate SUCCESS !\n");
//   KORVEL_LOG_AT(LOG_ERROR, "[%s.%-4d] [ltm+ create] ERROR: %s(), line:%d, new Korvel fails!\n");
//
// KORVEL_LOG_AT is for messages that name the function and line a second time ("%s(), line:%d,");
// each macro refuses at compile time a format meant for the other. The level filter sits in the
// platform log before any formatting, so a filtered-out DEBUG line costs one call.
#ifndef KORVEL_BASE_KORVEL_LOG_H
#define KORVEL_BASE_KORVEL_LOG_H

#include "hilog/log.h"

namespace KorvelSpace {

constexpr unsigned int kLogDomain = 0xD002BA9;
constexpr const char* kLogTag = "KORVEL_V20240307";

constexpr bool NamesFunctionAndLine(const char* format) {
    constexpr char marker[] = "%s(), line:%d,";
    for (const char* start = format; *start != '\0'; ++start) {
        const char* a = start;
        const char* b = marker;
        while (*b != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*b == '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace KorvelSpace

#define KORVEL_LOG(level, format, ...)                                                                       \
    do {                                                                                                     \
        static_assert(!::KorvelSpace::NamesFunctionAndLine(format), "use KORVEL_LOG_AT");                    \
        OH_LOG_Print(LOG_CORE, (level), ::KorvelSpace::kLogDomain, ::KorvelSpace::kLogTag, format, __func__, \
                     __LINE__, ##__VA_ARGS__);                                                               \
    } while (0)

#define KORVEL_LOG_AT(level, format, ...)                                                                    \
    do {                                                                                                     \
        static_assert(::KorvelSpace::NamesFunctionAndLine(format), "use KORVEL_LOG");                        \
        OH_LOG_Print(LOG_CORE, (level), ::KorvelSpace::kLogDomain, ::KorvelSpace::kLogTag, format, __func__, \
                     __LINE__, __func__, __LINE__, ##__VA_ARGS__);                                           \
    } while (0)

#endif
