/*
 * Preloaded in front of the log stand-in by scripts/log-lines.sh: every OH_LOG_Print call, whatever
 * its level, is also appended to the file named by KORVEL_LOG_LINES_FILE as one line
 * "type level domain tag<TAB>format<TAB>message", newlines written as \n. The call then goes on to
 * the stand-in already formatted, so its level filter and the tests' capture sinks see the same text.
 */
/* glibc's feature-test macro, for RTLD_NEXT. */
/* NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "hilog/log.h"

typedef int (*PrintFunction)(LogType, LogLevel, unsigned int, const char*, const char*, ...);

/* Looked up once at load: a dlsym per call would clear the loader error that a log line is about
 * to report. */
static PrintFunction g_next;

__attribute__((constructor)) static void FindNext(void) {
    g_next = (PrintFunction)dlsym(RTLD_NEXT, "OH_LOG_Print");
}

/* Copies text into out with tabs and newlines escaped; returns the bytes written. */
static size_t Escape(char* out, size_t room, const char* text) {
    size_t used = 0;
    for (; *text != '\0' && used + 2 < room; ++text) {
        if (*text == '\n' || *text == '\t' || *text == '\\') {
            out[used++] = '\\';
            out[used++] = *text == '\n' ? 'n' : (*text == '\t' ? 't' : '\\');
        } else {
            out[used++] = *text;
        }
    }
    return used;
}

static void Record(LogType type, LogLevel level, unsigned int domain, const char* tag, const char* fmt,
                   const char* message) {
    const char* path = getenv("KORVEL_LOG_LINES_FILE");
    if (path == NULL) {
        return;
    }
    char line[8192];
    int head =
        snprintf(line, sizeof(line), "%d %d %X %s\t", (int)type, (int)level, domain, tag != NULL ? tag : "");
    if (head < 0) {
        return;
    }
    size_t used = (size_t)head;
    used += Escape(line + used, sizeof(line) - used - 2, fmt);
    line[used++] = '\t';
    used += Escape(line + used, sizeof(line) - used - 1, message);
    line[used++] = '\n';
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    /* One write per line, so lines of parallel processes and threads do not interleave. */
    (void)write(fd, line, used);
    (void)close(fd);
}

int OH_LOG_Print(LogType type, LogLevel level, unsigned int domain, const char* tag, const char* fmt, ...) {
    PrintFunction next = g_next;
    if (fmt == NULL) {
        return next != NULL ? next(type, level, domain, tag, NULL) : 0;
    }
    char message[4096];
    va_list args;
    va_start(args, fmt);
    /* NOLINTNEXTLINE(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling) */
    int written = vsnprintf(message, sizeof(message), fmt, args);
    va_end(args);
    if (written < 0) {
        return -1;
    }
    Record(type, level, domain, tag, fmt, message);
    return next != NULL ? next(type, level, domain, tag, "%s", message) : written;
}
