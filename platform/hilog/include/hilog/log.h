/*
 * Host stand-in for the device's platform log. Only what the library calls is declared; the host
 * program controls the level filter and may capture lines through host_log.h.
 */
#ifndef KORVEL_PLATFORM_HILOG_LOG_H
#define KORVEL_PLATFORM_HILOG_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum { LOG_APP = 0, LOG_CORE = 3 } LogType;

typedef enum { LOG_DEBUG = 3, LOG_INFO = 4, LOG_WARN = 5, LOG_ERROR = 6, LOG_FATAL = 7 } LogLevel;

int OH_LOG_Print(LogType type, LogLevel level, unsigned int domain, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

#ifdef __cplusplus
}
#endif

#endif
