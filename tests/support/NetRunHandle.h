// A handle made through the C interface for the per-frame tests, destroyed with the object. The
// face-information file that destruction leaves behind is removed, so that no test hands its faces
// to the next handle.
//
// Header only: the entry points come from the library a test links, which the support library
// cannot name.
#ifndef KORVEL_TESTS_SUPPORT_NET_RUN_HANDLE_H
#define KORVEL_TESTS_SUPPORT_NET_RUN_HANDLE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Korvel.h"
#include "NetRunFrame.h"
#include "TestPaths.h"

namespace KorvelTest {

class NetRunHandle {
public:
    explicit NetRunHandle(uint32_t cameraType = 0, uint32_t captureMode = 0, uint32_t dumpEnable = 0) {
        RemoveFaceFile();
        KorvelInitInfo init = {};
        init.cameraType = cameraType;
        init.captureMode = captureMode;
        init.dumpEnable = dumpEnable;
        init.rawWidth = 4000;
        init.rawHeight = 3000;
        created = KorvelCreate(&handle, &init);
    }
    ~NetRunHandle() {
        if (handle != nullptr) {
            (void)KorvelDestroy(&handle);
        }
        RemoveFaceFile();
    }
    NetRunHandle(const NetRunHandle&) = delete;
    NetRunHandle& operator=(const NetRunHandle&) = delete;

    KorvelResult Process(NetRunFrame& frame) {
        return KorvelProcess(handle, frame.Yuv(), frame.Input(), &output);
    }
    static void RemoveFaceFile() {
        (void)std::remove(
            (std::string(kTestDeviceRoot) + "/data/vendor/camera/korvel_face_info.txt").c_str());
    }

    KorvelHandle handle = nullptr;
    KorvelResult created = 1;
    KorvelOutput output = {};
};

// The fixed-point codes a float curve point is written as.
inline uint32_t CurveCode(float value, float scale, uint32_t top) {
    float x = fmaf(value, scale, 0.5F);
    if (!(x > 0.0F)) {
        return 0;
    }
    return x >= static_cast<float>(top) ? top : static_cast<uint32_t>(x);
}
inline uint32_t TmsCode(float value) { return CurveCode(value, 4095.875F, 32767); }
inline uint32_t CsCode(float value) { return CurveCode(value, 255.75F, 1023); }

}  // namespace KorvelTest

#endif
