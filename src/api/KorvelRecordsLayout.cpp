// The records cross the C boundary: a caller built against the same header must find every field
// where the library reads it, so the layout is pinned here at compile time.
#include <cstddef>

#include "Korvel.h"

#define KORVEL_AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

static_assert(sizeof(KorvelInitInfo) == 32, "KorvelInitInfo");
KORVEL_AT(KorvelInitInfo, captureMode, 28);

static_assert(sizeof(YuvFrame) == 16, "YuvFrame");
KORVEL_AT(YuvFrame, width, 2);
KORVEL_AT(YuvFrame, buffer, 8);
static_assert(sizeof(Frame) == 16, "Frame");
KORVEL_AT(Frame, buffer, 8);

static_assert(sizeof(KorvelFaceRect) == 16, "KorvelFaceRect");
static_assert(sizeof(KorvelFaceInfo) == 164, "KorvelFaceInfo");
KORVEL_AT(KorvelFaceInfo, faceRect, 4);

static_assert(sizeof(KorvelAeInfo) == 176, "KorvelAeInfo");
KORVEL_AT(KorvelAeInfo, aeLV, 16);
KORVEL_AT(KorvelAeInfo, awb, 20);
KORVEL_AT(KorvelAeInfo, amsSpecCh8Ori, 32);
KORVEL_AT(KorvelAeInfo, cam2std, 72);
KORVEL_AT(KorvelAeInfo, aeReserved, 108);
KORVEL_AT(KorvelAeInfo, luxIndex, 144);
KORVEL_AT(KorvelAeInfo, manualAERatio, 152);
KORVEL_AT(KorvelAeInfo, captureMode, 156);
KORVEL_AT(KorvelAeInfo, frameNum, 160);
KORVEL_AT(KorvelAeInfo, MISO, 164);
KORVEL_AT(KorvelAeInfo, MShutter, 165);
KORVEL_AT(KorvelAeInfo, dr, 168);
KORVEL_AT(KorvelAeInfo, singleFrame, 172);

static_assert(sizeof(KorvelInputInfo) == 3072, "KorvelInputInfo");
KORVEL_AT(KorvelInputInfo, cropLeft, 8);
KORVEL_AT(KorvelInputInfo, aeInfo, 24);
KORVEL_AT(KorvelInputInfo, motion, 36);
KORVEL_AT(KorvelInputInfo, stable, 40);
KORVEL_AT(KorvelInputInfo, expo, 56);
KORVEL_AT(KorvelInputInfo, shortGain, 68);
KORVEL_AT(KorvelInputInfo, averLum, 72);
KORVEL_AT(KorvelInputInfo, aeCurve, 76);
KORVEL_AT(KorvelInputInfo, gtmRatio, 1104);
KORVEL_AT(KorvelInputInfo, zoomRatio, 1116);
KORVEL_AT(KorvelInputInfo, gtmCurve, 1120);
KORVEL_AT(KorvelInputInfo, atrCurve, 1380);
KORVEL_AT(KorvelInputInfo, ccm, 2408);
KORVEL_AT(KorvelInputInfo, distance, 2480);
KORVEL_AT(KorvelInputInfo, LastTms, 2484);
KORVEL_AT(KorvelInputInfo, LastCsp, 2744);
KORVEL_AT(KorvelInputInfo, LastCsn, 2812);
KORVEL_AT(KorvelInputInfo, reserved2, 2880);
KORVEL_AT(KorvelInputInfo, cameraType, 3068);

static_assert(sizeof(KorvelLtmCurves) == 396, "KorvelLtmCurves");
KORVEL_AT(KorvelLtmCurves, Csp, 260);
KORVEL_AT(KorvelLtmCurves, Csn, 328);
static_assert(sizeof(KorvelOutput) == 452, "KorvelOutput");
KORVEL_AT(KorvelOutput, auxWord0, 396);
KORVEL_AT(KorvelOutput, auxReserved, 400);
KORVEL_AT(KorvelOutput, auxWord1, 448);
