/*
 * Wraps the create, process and destroy calls on one library handle, clearing the log facts before
 * each so that what is read afterwards belongs to that call. Process times the call and merges its
 * result, curves and logged facts into a new FrameRecord. That record lacks the handed values,
 * which NoteHandedMeta must take from the metadata before Process lets the library write into it.
 */
#include "LibraryDriver.h"

#include <chrono>

namespace KorvelSim {
namespace {

std::string DescribeFailure(KorvelResult result, const std::string& logLine) {
    return "result " + std::to_string(result) +
           (logLine.empty() ? std::string(", no error line logged") : ": " + logLine);
}

}  // namespace

void NoteHandedMeta(const FrameMeta& meta, FrameRecord& record) {
    record.expo = meta.input.expo;
    record.aeLV = meta.ae.aeLV;
    record.faceNum = meta.faces.faceNum;
    record.zoomRatio = meta.input.zoomRatio;
    HandedMeta& handed = record.handed;
    handed.gain = meta.input.gain;
    handed.shortExpo = meta.input.shortExpo;
    handed.shortGain = meta.input.shortGain;
    handed.luxIndex = meta.ae.luxIndex;
    handed.cct = meta.ae.cct;
    handed.motion = meta.input.motion;
    handed.stable = meta.input.stable;
    handed.aiType = meta.ae.aiType;
    handed.cameraType = meta.input.cameraType;
    handed.singleFrame = meta.ae.singleFrame;
    handed.frameNum = meta.ae.frameNum;
    // A faceNum above KORVEL_MAX_FACES is recorded as given, but copying stops at the end of the
    // array.
    for (uint32_t i = 0; i < KORVEL_MAX_FACES && i < meta.faces.faceNum; ++i) {
        handed.faces[i] = meta.faces.faceRect[i];
    }
}

LibraryDriver::~LibraryDriver() {
    std::string ignored;
    Destroy(ignored);
}

bool LibraryDriver::Create(const KorvelInitInfo& init, std::string& error) {
    mLog.Reset();
    const KorvelResult result = KorvelCreate(&mHandle, &init);
    if (result != 0) {
        error = DescribeFailure(result, mLog.Facts().firstError);
        // A null handle makes the later Destroy, also the destructor's, a no-op after a failed
        // creation.
        mHandle = nullptr;
        return false;
    }
    return true;
}

FrameRecord LibraryDriver::Process(uint32_t index, uint8_t* packed, uint32_t width, uint32_t height,
                                   FrameMeta& meta) {
    // These pointers are set just for this call and nulled after it, so a copied FrameMeta does
    // not carry pointers into another object.
    meta.input.faceInfo = &meta.faces;
    meta.input.aeInfo = &meta.ae;
    const YuvFrame frame{static_cast<uint16_t>(height), static_cast<uint16_t>(width), packed};
    // Saved now because the library may change both before the weight is worked out below.
    const uint8_t singleFrame = meta.ae.singleFrame;
    const uint32_t frameNum = meta.ae.frameNum;

    mLog.Reset();
    const auto start = std::chrono::steady_clock::now();
    const KorvelResult result = KorvelProcess(mHandle, frame, &meta.input, &mOutput);
    const auto end = std::chrono::steady_clock::now();

    const LoggedFrameFacts& facts = mLog.Facts();
    FrameRecord record;
    record.frame = index;
    record.result = result;
    record.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    record.netIndex = facts.netIndex;
    record.networkRan = facts.networkRan;
    record.period = facts.period;
    record.error = facts.firstError;
    // After a failure the record keeps its default curves and a weight of -1.
    if (result == 0) {
        record.curves = mOutput.ltmCurves;
        // The filter copies on its first use and while frameNum is below 4; single-frame
        // frames skip it and give this frame's curves.
        if (singleFrame == 1 || !mFilteredOnce || frameNum < 4) {
            record.weight = 1.0f;
        } else {
            // For example, a first filtered frame with frameNum 7 gets 1, and the next with
            // frameNum 8 gets the logged alpha. It is -1 if no log line gave one.
            record.weight = facts.iirAlpha;
        }
        // Failed and single-frame calls do not count as the filter's first use, so the next
        // filtered frame still gets weight 1.
        if (singleFrame != 1) {
            mFilteredOnce = true;
        }
    }
    meta.input.faceInfo = nullptr;
    meta.input.aeInfo = nullptr;
    return record;
}

bool LibraryDriver::Destroy(std::string& error) {
    if (mHandle == nullptr) {
        return true;
    }
    mLog.Reset();
    const KorvelResult result = KorvelDestroy(&mHandle);
    if (result != 0) {
        error = DescribeFailure(result, mLog.Facts().firstError);
        return false;
    }
    return true;
}

}  // namespace KorvelSim
