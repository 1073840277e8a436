// The C interface frame by frame: a handle of any camera type and capture mode, then a sequence of
// steps: frames of any size (the buffer exactly as long as its lines, so an over-read shows) with
// exposure records, face lists and input records taken from the input, network outputs, runs the
// runtime refuses, teardowns the runtime refuses (the handle must stay usable), new handles.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzDevice.h"
#include "FuzzHandle.h"
#include "FuzzInput.h"
#include "NetRunFrame.h"

using namespace KorvelFuzz;

namespace {

// 8 MiB, the ceiling on one frame's pixel buffer; RunFrame cuts the height to stay under it.
constexpr size_t kLargestFrameBytes = size_t{8} << 20;
constexpr int kMostSteps = 24;

// The order is part of the input format: a step byte is reduced modulo STEP_COUNT (5), so 7
// selects REFUSED_RUN. Reordering or inserting a step changes what existing inputs do.
enum Step : uint8_t { FRAME, NET_OUTPUT, REFUSED_RUN, REFUSED_TEARDOWN, NEW_HANDLE, STEP_COUNT };

struct Handle {
    KorvelHandle handle = nullptr;
    bool alive = false;
};

// Replaces the current handle, destroying a live one first so that at most one exists. A refused
// creation leaves alive false, and frame and teardown steps then do nothing until another
// NEW_HANDLE step succeeds.
void NewHandle(FuzzInput& input, Handle& current) {
    if (current.alive) {
        Destroy(current.handle);
    }
    const uint32_t cameraType = input.OneOf<uint32_t>({0, 1, 2, 4, 5, 3, 6, 999});
    const uint32_t captureMode = input.OneOf<uint32_t>({0, 2, 8, 47});
    const uint32_t dumpEnable = input.Take<uint8_t>() == 0xD5 ? 1 : 0;
    current.alive = Create(current.handle, cameraType, captureMode, dumpEnable) == 0;
}

// Overwrites parts of records that outlive the frame. The second exposure branch sets five fields
// and leaves the others as an earlier frame left them, possibly raw input bytes.
void FillRecords(FuzzInput& input, KorvelTest::NetRunFrame& records) {
    KorvelInputInfo& info = *records.Input();
    if (input.Take<uint8_t>() & 1) {
        // Every exposure field at once, NaN and infinite values included.
        input.TakeInto(&records.ae, sizeof(records.ae));
    } else {
        records.ae.aeLV = input.OneOf<int32_t>({200, 0, -1, 1000, INT32_MIN, INT32_MAX});
        records.ae.aiType = input.OneOf<int32_t>({0, 1, 2, 3, 7, 8, 10, 115, 117, 118, 120});
        records.ae.manualAERatio = input.OneOf<int32_t>({0, 100});
        records.ae.dr = input.OneOf<uint32_t>({0, 300, 500, 1000, 5000});
        records.ae.frameNum = input.Take<uint32_t>();
    }
    records.faces.faceNum = input.OneOf<uint32_t>({0, 1, 2, 10, 11, KORVEL_FACE_NUM_NO_RESULT});
    // The rectangles are limited to what the array holds, while faceNum keeps the chosen value.
    // Without the limit, a larger count would write past faceRect.
    const uint32_t rects =
        records.faces.faceNum < KORVEL_MAX_FACES ? records.faces.faceNum : KORVEL_MAX_FACES;
    input.TakeInto(records.faces.faceRect, rects * sizeof(KorvelFaceRect));
    info.cameraType = input.OneOf<uint32_t>({0, 1, 2, 4, 5, 3, 6, 999});
    info.motion = input.Take<int8_t>();
    info.stable = input.Take<int8_t>();
    info.expo = input.OneOf<uint32_t>({1, 0, 100, 0xFFFFFFFFu});
    info.gain = input.OneOf<uint32_t>({1, 0, 100, 0xFFFFFFFFu});
    info.zoomRatio = input.OneOf<float>({1.0F, 0.0F, 19.9F, 20.0F, -1.0F});
    info.atrCurve[6] = input.Take<uint32_t>();
}

void RunFrame(FuzzInput& input, Handle& current, KorvelTest::NetRunFrame& records, KorvelOutput& output) {
    const uint16_t width = input.OneOf<uint16_t>({448, 640, 1, 2, 51, 65535, 65534, 65520, 4000});
    uint16_t height = input.OneOf<uint16_t>({340, 480, 1, 2, 65535, 3000});
    const size_t stride = KorvelTest::NetRunFrame::Stride(width);
    // The height is cut and the width kept. With a stride of 10000 and 3000 lines, 30000000 bytes
    // exceed the limit, so the height becomes 8388608 / 10000 = 838. The quotient never exceeds
    // the old height, so it fits 16 bits.
    if (stride * height > kLargestFrameBytes) {
        height = static_cast<uint16_t>(stride == 0 ? height : kLargestFrameBytes / stride);
    }
    const size_t bytes = stride * height;
    // The buffer lives only until this function returns, so its pointer is valid for this one
    // Process call.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[bytes > 0 ? bytes : 1]);
    // One value fills the frame and at most 64 bytes come from the input, which leaves input for
    // the records and later steps even when the frame is large.
    std::memset(pixels.get(), input.Take<uint8_t>(), bytes);
    input.TakeInto(pixels.get(), bytes < 64 ? bytes : 64);
    const bool nullBuffer = input.Take<uint8_t>() == 0x0B;
    FillRecords(input, records);
    const YuvFrame frame{height, width, nullBuffer ? nullptr : pixels.get()};
    (void)Process(current.handle, frame, *records.Input(), output);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietLog();
    InstallShippedConfigs();
    return 0;
}

// The data folder is cleared and the runtime reset before the snapshot, so nothing from the
// previous input counts as this one's. The snapshot must also precede the first handle, since it
// is the baseline of the final check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    ClearDataFolder();
    Runtime::Get().Reset();
    const Persisted before = ReadPersisted();
    Handle current;
    NewHandle(input, current);
    KorvelTest::NetRunFrame records;
    KorvelOutput output = {};
    for (int n = 0; n < kMostSteps && !input.Empty(); ++n) {
        switch (input.Take<uint8_t>() % STEP_COUNT) {
            case FRAME:
                if (current.alive) {
                    RunFrame(input, current, records, output);
                }
                break;
            case NET_OUTPUT: {
                // Whole groups of four bytes, from none up to 4 * 255 = 1020.
                const std::vector<uint8_t> bytes = input.TakeBytes(4u * input.Take<uint8_t>());
                Runtime::Get().SetOutput(bytes.data(), bytes.size());
                break;
            }
            // This step runs no frame itself; the failure is set up for calls that later steps
            // make.
            case REFUSED_RUN:
                Runtime::Get().FailCall(input.Pick<const char*>({"NNModelManager_runAippModel", "NNModelRun",
                                                                 "NNTensorBufferGetData"}),
                                        1, input.OneOf<int32_t>({1, 3, -1}));
                break;
            case REFUSED_TEARDOWN:
                if (current.alive) {
                    Runtime::Get().FailCall("NNModelUnload", 1, input.OneOf<int32_t>({1, 4, -1}));
                    // KorvelDestroy receives the handle's address and could change it, so the old
                    // value is copied for the comparison.
                    const KorvelHandle refused = current.handle;
                    // Either result is accepted. On success the runtime must be clean and the
                    // handle counts as gone, which prevents a second destroy; on refusal alive
                    // stays true, so later steps go on using the same handle.
                    if (KorvelDestroy(&current.handle) == 0) {
                        CheckRuntimeClean();
                        current.alive = false;
                    } else if (current.handle != refused) {
                        Finding("a refused teardown changed the handle");
                    }
                }
                break;
            case NEW_HANDLE:
                NewHandle(input, current);
                break;
        }
    }
    if (current.alive) {
        Destroy(current.handle);
    }
    // Compared only after the last handle is gone, so that whatever a destroy writes is checked
    // too.
    CheckDataFolder(before);
    return 0;
}
