/*
 * Wraps the library's create, process and destroy calls and turns a broken promise about the
 * handle, the runtime objects or the output curves into a finding. The runtime check after a
 * failed creation or a finished teardown expects no live object at all, so a target must not hold
 * another handle with runtime objects at that point.
 */
#include "FuzzHandle.h"

#include <cstring>

#include "FuzzDevice.h"
#include "hilog/host_log.h"
#include "hilog/log.h"

namespace KorvelFuzz {
namespace {

void DropLine(void*, int, const char*, const char*) {}

}  // namespace

void QuietLog() {
    // Needed besides the sink, because the log drops lines below its level, INFO by default,
    // before formatting them.
    HostLogSetMinLevel(LOG_DEBUG);
    HostLogSetSink(&DropLine, nullptr);
}

KorvelResult Create(KorvelHandle& handle, uint32_t cameraType, uint32_t captureMode, uint32_t dumpEnable) {
    KorvelInitInfo init = {};
    init.cameraType = cameraType;
    init.captureMode = captureMode;
    init.dumpEnable = dumpEnable;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    // Starting from null makes any write by a failing call visible.
    handle = nullptr;
    const KorvelResult result = KorvelCreate(&handle, &init);
    if (result != 0) {
        if (handle != nullptr) {
            Finding("a failed creation wrote the handle");
        }
        CheckRuntimeClean();
    } else if (handle == nullptr) {
        Finding("a successful creation left the handle null");
    }
    return result;
}

void Destroy(KorvelHandle& handle) {
    for (int attempt = 0; handle != nullptr; ++attempt) {
        const KorvelHandle before = handle;
        const KorvelResult result = KorvelDestroy(&handle);
        if (result == 0 && handle != nullptr) {
            Finding("a successful teardown left the handle set");
        }
        if (result != 0 && handle != before) {
            Finding("a refused teardown changed the handle");
        }
        // Three calls may be used up; reaching a fourth is a finding whatever it returns.
        if (attempt == 3) {
            Finding("the handle cannot be destroyed once the runtime stops refusing");
        }
    }
    CheckRuntimeClean();
}

KorvelResult Process(KorvelHandle handle, const YuvFrame& frame, KorvelInputInfo& input,
                     KorvelOutput& output) {
    const KorvelLtmCurves before = output.ltmCurves;
    const KorvelResult result = KorvelProcess(handle, frame, &input, &output);
    // The record holds only 32-bit words and so has no padding, which makes a byte comparison
    // exact.
    if (result != 0 && std::memcmp(&before, &output.ltmCurves, sizeof(before)) != 0) {
        Finding("a failed frame wrote the output curves");
    }
    return result;
}

}  // namespace KorvelFuzz
