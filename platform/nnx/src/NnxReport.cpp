#include "NnxReport.h"

#include <cstdarg>
#include <cstdio>

namespace nnx {

// printf-style, so that the compiler checks every format against its arguments.
void Report(const char* function, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    // One buffer and one write, so that lines of concurrent callers do not interleave.
    char line[1024];
    int used = std::snprintf(line, sizeof(line), "nnx: %s: ", function);
    if (used < 0) {
        return;
    }
    size_t offset = static_cast<size_t>(used) < sizeof(line) ? static_cast<size_t>(used) : sizeof(line) - 1;
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(line + offset, sizeof(line) - offset, format, args) < 0) {
        line[offset] = '\0';  // the text of a failed conversion is not promised to be terminated
    }
    va_end(args);
    // Texts passed on from elsewhere (the importer's messages) may span several lines.
    for (char* c = line; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r') {
            *c = ' ';
        }
    }
    (void)std::fprintf(stderr, "%s\n", line);  // a refused report has nowhere else to go
}

}  // namespace nnx
