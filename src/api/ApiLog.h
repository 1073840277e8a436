// Log lines of the C entry points. Their prefix names the entry point itself ("KorvelCreate"),
// also where the work is done by a helper function, so the name is given rather than taken from
// __func__. Same checks as KORVEL_LOG and KORVEL_LOG_AT.
#ifndef KORVEL_API_API_LOG_H
#define KORVEL_API_API_LOG_H

#include "base/KorvelLog.h"

#define KORVEL_API_LOG(name, level, format, ...)                                                           \
    do {                                                                                                   \
        static_assert(!::KorvelSpace::NamesFunctionAndLine(format), "use KORVEL_API_LOG_AT");              \
        OH_LOG_Print(LOG_CORE, (level), ::KorvelSpace::kLogDomain, ::KorvelSpace::kLogTag, format, (name), \
                     __LINE__, ##__VA_ARGS__);                                                             \
    } while (0)

#define KORVEL_API_LOG_AT(name, level, format, ...)                                                        \
    do {                                                                                                   \
        static_assert(::KorvelSpace::NamesFunctionAndLine(format), "use KORVEL_API_LOG");                  \
        OH_LOG_Print(LOG_CORE, (level), ::KorvelSpace::kLogDomain, ::KorvelSpace::kLogTag, format, (name), \
                     __LINE__, (name), __LINE__, ##__VA_ARGS__);                                           \
    } while (0)

#endif
