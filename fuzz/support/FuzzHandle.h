// Creation and teardown of a handle through the C interface as a fuzz target drives it, with the
// checks that hold for every input, and the frame every target starts from.
#ifndef KORVEL_FUZZ_SUPPORT_FUZZ_HANDLE_H
#define KORVEL_FUZZ_SUPPORT_FUZZ_HANDLE_H

#include <cstdint>

#include "Korvel.h"

namespace KorvelFuzz {

// Sends every log line, debug ones included, to a sink that drops it: the texts are formatted
// (and so checked) but the fuzzer's output stays readable.
void QuietLog();

// KorvelCreate; a failure must leave the handle variable as it was and no runtime object alive.
KorvelResult Create(KorvelHandle& handle, uint32_t cameraType, uint32_t captureMode, uint32_t dumpEnable = 0);
// KorvelDestroy until it succeeds (a refused teardown must leave a handle that can be destroyed
// later), then the runtime must be clean.
void Destroy(KorvelHandle& handle);

// KorvelProcess; a failed frame must leave the output curves as they were.
KorvelResult Process(KorvelHandle handle, const YuvFrame& frame, KorvelInputInfo& input,
                     KorvelOutput& output);

}  // namespace KorvelFuzz

#endif
