/* Host-only controls of the log stand-in: the level filter and a capture hook for tests and tools. */
#ifndef KORVEL_PLATFORM_HILOG_HOST_LOG_H
#define KORVEL_PLATFORM_HILOG_HOST_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Lines below this level are dropped before any formatting. Default: 4 (INFO). */
void HostLogSetMinLevel(int level);
int HostLogGetMinLevel(void);

/* Receives every line that passes the filter: the level and the formatted message (no prefix).
 * While a sink is set, nothing goes to stderr. Pass null to restore stderr output. */
typedef void (*HostLogSink)(void* context, int level, const char* tag, const char* message);
void HostLogSetSink(HostLogSink sink, void* context);

#ifdef __cplusplus
}
#endif

#endif
