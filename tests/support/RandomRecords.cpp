/*
 * Draws random input records from one generator. The Extreme functions choose from lists of
 * boundary values mixed with fresh draws, and RandomiseRecords applies them field by field. A seed
 * reproduces a run only while the number and order of draws stay the same.
 */
#include "RandomRecords.h"

#include <limits>

namespace KorvelTest {

uint32_t AnyWord(Random& random) { return static_cast<uint32_t>(random()); }

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

uint32_t ExtremeWord(Random& random) {
    // The braced list is evaluated left to right before Pick draws its index, so both AnyWord
    // calls advance the generator whichever entry is chosen.
    return Pick<uint32_t>(random, {0U, 1U, 2U, 255U, 65535U, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU,
                                   AnyWord(random), AnyWord(random) & 0x3FFU});
}

int32_t ExtremeInt(Random& random) {
    // The last entry ranges from -50 to 349, the one before it over all 32-bit patterns.
    return Pick<int32_t>(random, {0, 1, -1, 100, 200, 999, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max(), static_cast<int32_t>(AnyWord(random)),
                                  static_cast<int32_t>(AnyWord(random) % 400) - 50});
}

float ExtremeFloat(Random& random) {
    return Pick<float>(random,
                       {0.0F, -0.0F, 1.0F, -1.0F, 19.99F, 20.0F, 100.0F, 1e30F, -1e30F, kInf, -kInf, kNaN,
                        std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                        std::uniform_real_distribution<float>(0.0F, 50.0F)(random)});
}

void RandomiseRecords(Random& random, NetRunFrame& frame, uint32_t cameraType, uint32_t& frameNum) {
    KorvelInputInfo& in = *frame.Input();
    KorvelAeInfo& ae = frame.ae;
    // Mostly steady exposure so the filtered paths run too, now and then a jump.
    const bool jump = std::uniform_int_distribution<int>(0, 9)(random) == 0;
    // About one frame in ten jumps; the others keep the same four values, so nothing changes
    // between them.
    in.expo = jump ? ExtremeWord(random) : 1000;
    in.gain = jump ? ExtremeWord(random) : 100;
    in.shortExpo = jump ? ExtremeWord(random) : 10;
    in.shortGain = jump ? ExtremeWord(random) : 100;
    in.motion = ExtremeInt(random);
    // 0x101 and -255 both have the low byte 1, which tells a test of the whole integer from one of
    // its low byte.
    in.stable = Pick<int32_t>(random, {0, 1, 2, 0x101, -255, ExtremeInt(random)});
    in.cameraType = Pick<uint32_t>(random, {0, 1, 2, 3, 4, 5, 6, 999, 0xFFFFFFFFU, ExtremeWord(random)});
    // Three times in four the value just drawn is replaced, so about a quarter of the frames carry
    // a camera type chosen at random.
    if (std::uniform_int_distribution<int>(0, 3)(random) != 0) {
        in.cameraType = cameraType;  // mostly the camera the handle was made for
    }
    in.zoomRatio = ExtremeFloat(random);
    in.cropLeft = ExtremeWord(random);
    in.cropTop = ExtremeWord(random);
    in.cropWidth = ExtremeWord(random);
    in.cropHeight = ExtremeWord(random);
    for (uint32_t& v : in.atrCurve) {
        v = ExtremeWord(random);
    }
    in.averLum = ExtremeWord(random);
    in.gtmRatio = ExtremeInt(random);

    ae.masterAIEnable = Pick<uint32_t>(random, {0, 1, 2, ExtremeWord(random)});
    // 256 + 115 and -256 + 117 share their low bytes with 115 and 117 but are different integers.
    ae.aiType = Pick<int32_t>(random, {0, 1, 2, 3, 7, 8, 10, 115, 117, 118, 120, -1, 256, 256 + 115,
                                       -256 + 117, ExtremeInt(random)});
    ae.aeLV = ExtremeInt(random);
    ae.dr = Pick<uint32_t>(random, {0, 299, 300, 499, 500, 999, 1000, ExtremeWord(random)});
    ae.luxIndex = ExtremeFloat(random);
    const bool manual = std::uniform_int_distribution<int>(0, 2)(random) == 0;
    ae.manualAERatio = manual ? ExtremeInt(random) : 0;
    ae.MISO = manual ? static_cast<uint8_t>(random()) : 0;
    ae.MShutter = manual ? static_cast<uint8_t>(random()) : 0;
    // Three of the six entries are 0, so half of the frames have it.
    ae.singleFrame = Pick<uint8_t>(random, {0, 0, 0, 1, 2, 255});
    ae.captureMode = ExtremeInt(random);  // overwritten by the library
    ae.vividType = ExtremeWord(random);

    // Of twenty equally likely steps one jumps, one restarts at 0 and eighteen count up. The
    // caller's variable is updated, so the next frame goes on from there.
    const int step = std::uniform_int_distribution<int>(0, 19)(random);
    if (step == 0) {
        frameNum = ExtremeWord(random);  // jumps anywhere, back included, or wraps
    } else if (step == 1) {
        frameNum = 0;
    } else {
        ++frameNum;
    }
    ae.frameNum = frameNum;

    KorvelFaceInfo& faces = frame.faces;
    // The repeated entries weigh double, and the count may exceed the rectangles the array holds.
    faces.faceNum = Pick<uint32_t>(random, {0, 1, 3, 10, 10, 11, KORVEL_FACE_NUM_NO_RESULT,
                                            KORVEL_FACE_NUM_NO_RESULT, 0xFFFFFFFFU, ExtremeWord(random)});
    // Every slot of the array is filled whatever faceNum says, so no rectangle is left over from
    // an earlier frame.
    for (KorvelFaceRect& rect : faces.faceRect) {
        const bool extreme = std::uniform_int_distribution<int>(0, 1)(random) == 0;
        rect.left = extreme ? ExtremeWord(random) : AnyWord(random) % 2000;
        rect.top = extreme ? ExtremeWord(random) : AnyWord(random) % 1500;
        rect.width = extreme ? ExtremeWord(random) : AnyWord(random) % 2000;
        rect.height = extreme ? ExtremeWord(random) : AnyWord(random) % 1500;
    }
}

}  // namespace KorvelTest
