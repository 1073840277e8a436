// The records cross the C boundary: a caller built against the same header must find every field
// where the library reads it, with the width and signedness the library reads it with, so the
// whole layout is pinned here at compile time.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "Korvel.h"

// Checks the offset and the exact declared type of one field. An array type includes its length,
// so int32_t[3] matches neither int32_t[4] nor uint32_t[3]. The type comes last as variadic
// arguments, so one containing commas would also pass through. Padding has no entry of its own and
// shows only as a gap between offsets.
#define KORVEL_FIELD(record, field, offset, ...)                                      \
    static_assert(offsetof(record, field) == (offset), #record "." #field " offset"); \
    static_assert(std::is_same_v<decltype(record::field), __VA_ARGS__>, #record "." #field " type")

static_assert(std::is_same_v<KorvelResult, uint32_t>, "KorvelResult");
// The float fields below, such as cam2std and zoomRatio, cross the boundary as raw 4-byte values,
// so both sides must use the same format.
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559, "float32 is IEEE single");

// Eight 4-byte words with no padding. The size check catches a field appended at the end, which
// the offset checks alone would miss.
static_assert(sizeof(KorvelInitInfo) == 32, "KorvelInitInfo");
KORVEL_FIELD(KorvelInitInfo, cameraType, 0, uint32_t);
KORVEL_FIELD(KorvelInitInfo, cameraID, 4, uint32_t);
KORVEL_FIELD(KorvelInitInfo, initReserved, 8, uint32_t);
KORVEL_FIELD(KorvelInitInfo, vividType, 12, uint32_t);
KORVEL_FIELD(KorvelInitInfo, rawWidth, 16, uint32_t);
KORVEL_FIELD(KorvelInitInfo, rawHeight, 20, uint32_t);
KORVEL_FIELD(KorvelInitInfo, dumpEnable, 24, uint32_t);
KORVEL_FIELD(KorvelInitInfo, captureMode, 28, uint32_t);

// Height and width take 4 bytes, then 4 bytes of padding align the pointer to 8. The total of 16
// needs 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(YuvFrame) == 16, "YuvFrame");
KORVEL_FIELD(YuvFrame, height, 0, uint16_t);
KORVEL_FIELD(YuvFrame, width, 2, uint16_t);
KORVEL_FIELD(YuvFrame, buffer, 8, uint8_t*);

static_assert(sizeof(Frame) == 16, "Frame");
KORVEL_FIELD(Frame, height, 0, uint16_t);
KORVEL_FIELD(Frame, width, 2, uint16_t);
KORVEL_FIELD(Frame, buffer, 8, uint8_t*);

static_assert(sizeof(KorvelFaceRect) == 16, "KorvelFaceRect");
KORVEL_FIELD(KorvelFaceRect, left, 0, uint32_t);
KORVEL_FIELD(KorvelFaceRect, top, 4, uint32_t);
KORVEL_FIELD(KorvelFaceRect, width, 8, uint32_t);
KORVEL_FIELD(KorvelFaceRect, height, 12, uint32_t);

// 4 bytes of count plus 10 rectangles of 16 bytes make 164; the array has ten places whatever
// faceNum says.
static_assert(sizeof(KorvelFaceInfo) == 164, "KorvelFaceInfo");
KORVEL_FIELD(KorvelFaceInfo, faceNum, 0, uint32_t);
KORVEL_FIELD(KorvelFaceInfo, faceRect, 4, KorvelFaceRect[10]);

static_assert(sizeof(KorvelAeInfo) == 176, "KorvelAeInfo");
KORVEL_FIELD(KorvelAeInfo, masterAIEnable, 0, uint32_t);
KORVEL_FIELD(KorvelAeInfo, aiType, 4, int32_t);
KORVEL_FIELD(KorvelAeInfo, vividType, 8, uint32_t);
KORVEL_FIELD(KorvelAeInfo, sdType, 12, int32_t);
KORVEL_FIELD(KorvelAeInfo, aeLV, 16, int32_t);
KORVEL_FIELD(KorvelAeInfo, awb, 20, int32_t[3]);
// The arrays follow each other without gaps: 32 + 10 * 4 = 72, 72 + 9 * 4 = 108, 108 + 9 * 4 =
// 144.
KORVEL_FIELD(KorvelAeInfo, amsSpecCh8Ori, 32, int32_t[10]);
KORVEL_FIELD(KorvelAeInfo, cam2std, 72, float[9]);
KORVEL_FIELD(KorvelAeInfo, aeReserved, 108, uint32_t[9]);
KORVEL_FIELD(KorvelAeInfo, luxIndex, 144, float);
KORVEL_FIELD(KorvelAeInfo, cct, 148, int32_t);
KORVEL_FIELD(KorvelAeInfo, manualAERatio, 152, int32_t);
KORVEL_FIELD(KorvelAeInfo, captureMode, 156, int32_t);
KORVEL_FIELD(KorvelAeInfo, frameNum, 160, uint32_t);
// Two single bytes at 164 and 165, then two of padding so that dr is aligned at 168. singleFrame
// at 172 is followed by three more, which bring the record to 176.
KORVEL_FIELD(KorvelAeInfo, MISO, 164, uint8_t);
KORVEL_FIELD(KorvelAeInfo, MShutter, 165, uint8_t);
KORVEL_FIELD(KorvelAeInfo, dr, 168, uint32_t);
KORVEL_FIELD(KorvelAeInfo, singleFrame, 172, uint8_t);

// The last field ends at 3068 + 4 = 3072, a multiple of the 8-byte pointer alignment, so there is
// no tail padding.
static_assert(sizeof(KorvelInputInfo) == 3072, "KorvelInputInfo");
KORVEL_FIELD(KorvelInputInfo, faceInfo, 0, KorvelFaceInfo*);
KORVEL_FIELD(KorvelInputInfo, cropLeft, 8, uint32_t);
KORVEL_FIELD(KorvelInputInfo, cropTop, 12, uint32_t);
KORVEL_FIELD(KorvelInputInfo, cropWidth, 16, uint32_t);
KORVEL_FIELD(KorvelInputInfo, cropHeight, 20, uint32_t);
KORVEL_FIELD(KorvelInputInfo, aeInfo, 24, KorvelAeInfo*);
KORVEL_FIELD(KorvelInputInfo, reserved0, 32, uint32_t);
KORVEL_FIELD(KorvelInputInfo, motion, 36, int32_t);
KORVEL_FIELD(KorvelInputInfo, stable, 40, int32_t);
KORVEL_FIELD(KorvelInputInfo, reserved1, 44, uint32_t[3]);
KORVEL_FIELD(KorvelInputInfo, expo, 56, uint32_t);
KORVEL_FIELD(KorvelInputInfo, gain, 60, uint32_t);
KORVEL_FIELD(KorvelInputInfo, shortExpo, 64, uint32_t);
KORVEL_FIELD(KorvelInputInfo, shortGain, 68, uint32_t);
KORVEL_FIELD(KorvelInputInfo, averLum, 72, uint32_t);
// 257 entries of 4 bytes end at 76 + 1028 = 1104, where gtmRatio starts.
KORVEL_FIELD(KorvelInputInfo, aeCurve, 76, int32_t[257]);
KORVEL_FIELD(KorvelInputInfo, gtmRatio, 1104, int32_t);
KORVEL_FIELD(KorvelInputInfo, aeToneDrcGain, 1108, uint32_t);
KORVEL_FIELD(KorvelInputInfo, touchAE, 1112, int32_t);
KORVEL_FIELD(KorvelInputInfo, zoomRatio, 1116, float);
// 129 entries of 2 bytes end at 1378; two padding bytes align atrCurve to 1380.
KORVEL_FIELD(KorvelInputInfo, gtmCurve, 1120, uint16_t[129]);
KORVEL_FIELD(KorvelInputInfo, atrCurve, 1380, uint32_t[257]);
KORVEL_FIELD(KorvelInputInfo, ccm, 2408, int32_t[18]);
KORVEL_FIELD(KorvelInputInfo, distance, 2480, int32_t);
// These three arrays have the lengths and order of Tms, Csp and Csn in KorvelLtmCurves, and fill
// the same 396 bytes, from 2484 to 2880.
KORVEL_FIELD(KorvelInputInfo, LastTms, 2484, uint32_t[65]);
KORVEL_FIELD(KorvelInputInfo, LastCsp, 2744, uint32_t[17]);
KORVEL_FIELD(KorvelInputInfo, LastCsn, 2812, uint32_t[17]);
// Fills the space up to cameraType: 2880 + 47 * 4 = 3068. A field carved out of it must shorten it
// by the same number of bytes, or cameraType and the record size move.
KORVEL_FIELD(KorvelInputInfo, reserved2, 2880, uint32_t[47]);
KORVEL_FIELD(KorvelInputInfo, cameraType, 3068, uint32_t);

// 65 + 17 + 17 = 99 words of 4 bytes, 396 in all.
static_assert(sizeof(KorvelLtmCurves) == 396, "KorvelLtmCurves");
KORVEL_FIELD(KorvelLtmCurves, Tms, 0, uint32_t[65]);
KORVEL_FIELD(KorvelLtmCurves, Csp, 260, uint32_t[17]);
KORVEL_FIELD(KorvelLtmCurves, Csn, 328, uint32_t[17]);

// 396 for the curves, then 4 + 48 + 4 for the auxiliary words, gives 452. KorvelProcess itself
// clears auxWord0 and auxWord1 but not auxReserved.
static_assert(sizeof(KorvelOutput) == 452, "KorvelOutput");
KORVEL_FIELD(KorvelOutput, ltmCurves, 0, KorvelLtmCurves);
KORVEL_FIELD(KorvelOutput, auxWord0, 396, uint32_t);
KORVEL_FIELD(KorvelOutput, auxReserved, 400, uint32_t[12]);
KORVEL_FIELD(KorvelOutput, auxWord1, 448, uint32_t);
