/* Writes one device-log shaped line per call: "MM-DD HH:MM:SS.mmm  pid  tid L DOMAIN/TAG: message". */
/* glibc's feature-test macro, for syscall(). */
/* NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
#define _GNU_SOURCE
#include "hilog/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "hilog/host_log.h"

/* Process-wide settings that the setters change without a lock, so set them before other threads
   start logging. */
static int g_minLevel = LOG_INFO;
static HostLogSink g_sink;
static void* g_sinkContext;

void HostLogSetMinLevel(int level) { g_minLevel = level; }
int HostLogGetMinLevel(void) { return g_minLevel; }

void HostLogSetSink(HostLogSink sink, void* context) {
    g_sink = sink;
    g_sinkContext = context;
}

static char LevelLetter(int level) {
    switch (level) {
        case LOG_DEBUG:
            return 'D';
        case LOG_INFO:
            return 'I';
        case LOG_WARN:
            return 'W';
        case LOG_ERROR:
            return 'E';
        case LOG_FATAL:
            return 'F';
        default:
            return '?';
    }
}

int OH_LOG_Print(LogType type, LogLevel level, unsigned int domain, const char* tag, const char* fmt, ...) {
    (void)type;
    if ((int)level < g_minLevel || fmt == NULL) {
        return 0;
    }
    char message[1024];
    va_list args;
    va_start(args, fmt);
    /* Bounded by the buffer's size; the _s forms the check asks for are not in glibc. */
    /* NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling) */
    int written = vsnprintf(message, sizeof(message), fmt, args);
    va_end(args);
    if (written < 0) {
        return -1;
    }
    /* Device log lines carry no trailing newline of their own. */
    size_t length = strlen(message);
    while (length > 0 && message[length - 1] == '\n') {
        message[--length] = '\0';
    }
    if (g_sink != NULL) {
        g_sink(g_sinkContext, (int)level, tag != NULL ? tag : "", message);
        return written;
    }
    struct timeval now;
    gettimeofday(&now, NULL);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    /* A line that stderr refuses has nowhere else to go. */
    (void)fprintf(stderr, "%02d-%02d %02d:%02d:%02d.%03ld %5d %5ld %c %X/%s: %s\n", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, (long)(now.tv_usec / 1000),
                  (int)getpid(), (long)syscall(SYS_gettid), LevelLetter(level), domain,
                  tag != NULL ? tag : "", message);
    return written;
}
