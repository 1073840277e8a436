// The runtime's only diagnostic channel: one line on stderr per refusal or notable event.
#ifndef NNX_NNX_REPORT_H
#define NNX_NNX_REPORT_H

namespace nnx {

// Writes "nnx: <function>: <text>\n" to stderr.
void Report(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace nnx

#endif
