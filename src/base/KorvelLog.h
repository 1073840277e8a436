// The library's log lines: type 3 (core), domain 0xD002BA9, tag "KORVEL_V20240307". Every message
// starts with the logging function and line, "[%s.%-4d] ", and its category's tag; the macro adds
// both, so a call writes only what follows them:
//
//   KORVEL_LOG(LOG_ERROR, ai, "ERROR: %s(), line:%d, unexpected netIndex %u!\n", KORVEL_HERE, netIndex);
//
// logs "[LTMNpuProcess.36  ] [ltm+ ai] ERROR: LTMNpuProcess(), line:36, unexpected netIndex 7!".
//
// The category is one word of a closed list, each mapped below to its tag (KORVEL_LOG_TAG_<word>),
// so a misspelt category does not compile: ai, create, destroy, process, libwrapper, Logicalcall
// and dark give "[ltm+ <word>] ", bare gives "[ltm+] " and untagged no tag at all.
//
// A message that names the function and line a second time ("%s(), line:%d," or "%s(), line = %d,")
// takes KORVEL_HERE as its first argument: the prefix's function name and line once more (it names
// the macro's own locals, so it means nothing outside a call). An argument rather than a macro that
// spots the repeat in the format: a macro cannot add arguments by a literal's text, and the call
// shows what fills each conversion. Format and arguments must agree on it, which a static_assert
// checks, since -Wformat (through OH_LOG_Print's printf attribute, over the whole joined format)
// would take any string and int in that place.
//
// KORVEL_LOG_AS(name, level, category, format, ...) is the same line with the given function name in
// place of __func__, KORVEL_HERE included: a C entry point whose work a helper does still names the
// entry point. The level filter sits in the platform log before any formatting, so a filtered-out
// DEBUG line costs one call.
#ifndef KORVEL_BASE_KORVEL_LOG_H
#define KORVEL_BASE_KORVEL_LOG_H

#include "hilog/log.h"

namespace KorvelSpace {

constexpr unsigned int kLogDomain = 0xD002BA9;
constexpr const char* kLogTag = "KORVEL_V20240307";

constexpr bool LogTextContains(const char* text, const char* fragment) {
    for (const char* start = text; *start != '\0'; ++start) {
        const char* a = start;
        const char* b = fragment;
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

// Whether a format names the function and line a second time.
constexpr bool RepeatsFunctionAndLine(const char* format) { return LogTextContains(format, "%s(), line"); }

// Whether the spelt-out arguments of a call start with KORVEL_HERE.
constexpr bool ArgumentsStartHere(const char* arguments) {
    constexpr char here[] = "KORVEL_HERE";
    const char* a = arguments;
    for (const char* b = here; *b != '\0'; ++a, ++b) {
        if (*a != *b) {
            return false;
        }
    }
    return *a == '\0' || *a == ',' || *a == ' ';
}

}  // namespace KorvelSpace

#define KORVEL_LOG_TAG_ai "[ltm+ ai] "
#define KORVEL_LOG_TAG_create "[ltm+ create] "
#define KORVEL_LOG_TAG_destroy "[ltm+ destroy] "
#define KORVEL_LOG_TAG_process "[ltm+ process] "
#define KORVEL_LOG_TAG_libwrapper "[ltm+ libwrapper] "
#define KORVEL_LOG_TAG_Logicalcall "[ltm+ Logicalcall] "
#define KORVEL_LOG_TAG_dark "[ltm+ dark] "
#define KORVEL_LOG_TAG_bare "[ltm+] "
#define KORVEL_LOG_TAG_untagged ""

// Parentheses would break what these expand to: an argument pair, a type-free name, joined literals.
// NOLINTBEGIN(bugprone-macro-parentheses)

// The function name and line of the line being logged; only inside a KORVEL_LOG argument list.
#define KORVEL_HERE korvelLogFunction, korvelLogLine

#define KORVEL_LOG(level, category, format, ...) \
    KORVEL_LOG_PRINT(__func__, level, KORVEL_LOG_TAG_##category, format, #__VA_ARGS__, ##__VA_ARGS__)

#define KORVEL_LOG_AS(name, level, category, format, ...) \
    KORVEL_LOG_PRINT(name, level, KORVEL_LOG_TAG_##category, format, #__VA_ARGS__, ##__VA_ARGS__)

// The shared body; the format and tag are literals, joined so that -Wformat sees the whole format.
#define KORVEL_LOG_PRINT(name, level, tag, format, arguments, ...)                                         \
    do {                                                                                                   \
        static_assert(                                                                                     \
            ::KorvelSpace::RepeatsFunctionAndLine(format) == ::KorvelSpace::ArgumentsStartHere(arguments), \
            "a format naming the function and line again takes KORVEL_HERE first, and only such "          \
            "a format takes it");                                                                          \
        const char* const korvelLogFunction = (name);                                                      \
        const int korvelLogLine = __LINE__;                                                                \
        OH_LOG_Print(LOG_CORE, (level), ::KorvelSpace::kLogDomain, ::KorvelSpace::kLogTag,                 \
                     "[%s.%-4d] " tag format, korvelLogFunction, korvelLogLine, ##__VA_ARGS__);            \
    } while (0)
// NOLINTEND(bugprone-macro-parentheses)

#endif
