/*
 * An example camera service: two cameras (main and front), each on its own thread with its own
 * handle, as an integrator writes it from Korvel.h alone.
 *
 * Each camera streams 90 frames of a synthetic scene: the exposure drops by 2.5x for a while and
 * comes back, a face comes and goes (after a detector that starts late), and the frame size changes
 * half-way. Every frame is packed as the header describes, the library's curves are applied to it
 * as the header describes, and the handle is torn down at the end. The program exits non-zero if a
 * call fails or the applied curves do not brighten the dark frames more than the bright ones.
 *
 * Built with KORVEL_EXAMPLE_HOST_LOG (and -lhilog) it turns on the host log stand-in's DEBUG lines.
 */
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Korvel.h"

#ifdef KORVEL_EXAMPLE_HOST_LOG
#include <hilog/host_log.h>
#endif

enum { FRAME_COUNT = 90, RESIZE_AT = 45, DARK_FROM = 30, DARK_UNTIL = 60, DETECTOR_STARTS = 3 };
static const double DARK_EXPOSURE = 0.4;

/* ---- packed 10-bit YUV 4:2:2 ---- */

static uint32_t FrameStride(uint32_t width) {
    uint32_t bytes = width * 20u / 8u;
    return (bytes + 127u) / 128u * 128u;
}

/* One pixel pair: U, Y0, V, Y1 as 10-bit samples of a little-endian bit stream. */
static void PackGroup(uint8_t* g, uint32_t u, uint32_t y0, uint32_t v, uint32_t y1) {
    uint64_t bits = (uint64_t)u | ((uint64_t)y0 << 10) | ((uint64_t)v << 20) | ((uint64_t)y1 << 30);
    for (int i = 0; i < 5; ++i) {
        g[i] = (uint8_t)(bits >> (8 * i));
    }
}

static void UnpackGroup(const uint8_t* g, uint32_t s[4]) {
    uint64_t bits = 0;
    for (int i = 0; i < 5; ++i) {
        bits |= (uint64_t)g[i] << (8 * i);
    }
    for (int k = 0; k < 4; ++k) {
        s[k] = (uint32_t)(bits >> (10 * k)) & 0x3FFu;
    }
}

/* ---- the scene: a lit wall with a darker band, a warm patch where the face is ---- */

typedef struct Rect {
    uint32_t x, y, w, h;
} Rect;

static uint32_t Clamp10(double value) {
    if (value < 0.0) {
        return 0;
    }
    return value > 1023.0 ? 1023u : (uint32_t)(value + 0.5);
}

/* Scene luma in [0, 1] at (x, y) before exposure, and its chroma offsets. */
static double SceneLuma(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const Rect* face) {
    double luma = 0.15 + 0.55 * (double)x / (double)width;
    if (y > height * 2u / 3u) {
        luma *= 0.5;
    }
    if (face != NULL && x >= face->x && x < face->x + face->w && y >= face->y && y < face->y + face->h) {
        luma = 0.45;
    }
    return luma;
}

static void PaintFrame(uint8_t* buffer, uint32_t width, uint32_t height, double exposure, const Rect* face) {
    /* Exposure acts on linear light, the frame holds gamma-encoded luma: one table per frame. */
    uint32_t exposed[1024];
    for (uint32_t code = 0; code < 1024u; ++code) {
        exposed[code] = Clamp10(pow(pow((double)code / 1023.0, 2.2) * exposure, 1.0 / 2.2) * 1023.0);
    }
    const uint32_t stride = FrameStride(width);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = buffer + (size_t)y * stride;
        for (uint32_t x = 0; x < width; x += 2) {
            const uint32_t y0 = exposed[Clamp10(SceneLuma(x, y, width, height, face) * 1023.0)];
            const uint32_t y1 = exposed[Clamp10(SceneLuma(x + 1u, y, width, height, face) * 1023.0)];
            const int inFace = face != NULL && x >= face->x && x < face->x + face->w && y >= face->y &&
                               y < face->y + face->h;
            PackGroup(line + (size_t)(x / 2u) * 5u, inFace ? 470u : 530u, y0, inFace ? 580u : 500u, y1);
        }
    }
}

/* ---- applying the curves (Korvel.h, at KorvelLtmCurves) ---- */

static double Interpolate(const uint32_t* codes, uint32_t points, double scale, double luma) {
    double position = luma * (double)(points - 1u);
    uint32_t i = (uint32_t)position;
    if (i >= points - 1u) {
        return (double)codes[points - 1u] / scale;
    }
    double t = position - (double)i;
    return ((1.0 - t) * (double)codes[i] + t * (double)codes[i + 1u]) / scale;
}

/* The largest factor in [0, 1] for the chroma part a of one channel so that y + k a stays in [0, 1]. */
static double ChromaRoom(double y, double a, double k) {
    if (a > 0.0 && y + k * a > 1.0) {
        return (1.0 - y) / a;
    }
    if (a < 0.0 && y + k * a < 0.0) {
        return y / -a;
    }
    return k;
}

/* The curves depend on luma alone, so they are taken once per 10-bit luma code, as an ISP's tables. */
typedef struct CurveTables {
    double gain[1024];
    double saturationPositive[1024];
    double saturationNegative[1024];
} CurveTables;

static void MakeCurveTables(const KorvelLtmCurves* curves, CurveTables* tables) {
    for (uint32_t code = 0; code < 1024u; ++code) {
        const double luma = (double)code / 1023.0;
        tables->gain[code] = Interpolate(curves->Tms, 65u, 4095.875, luma);
        tables->saturationPositive[code] = Interpolate(curves->Csp, 17u, 255.75, luma);
        tables->saturationNegative[code] = Interpolate(curves->Csn, 17u, 255.75, luma);
    }
}

/* One luma sample, and when cb10/cr10 are given the pair's chroma taken at that luma. */
static uint32_t ApplySample(const CurveTables* tables, uint32_t y10, uint32_t* cb10, uint32_t* cr10) {
    const double g = tables->gain[y10];
    double yOut = (double)y10 / 1023.0 * g;
    if (yOut > 1.0) {
        yOut = 1.0;
    }
    if (cb10 != NULL) {
        double c[2] = {(double)*cb10 / 1023.0 - 0.5, (double)*cr10 / 1023.0 - 0.5};
        for (int i = 0; i < 2; ++i) {
            const double s = c[i] >= 0.0 ? tables->saturationPositive[y10] : tables->saturationNegative[y10];
            c[i] *= g * s / 1.5;
        }
        /* Full-range BT.601 RGB of (Y', Cb', Cr'): a channel out of [0, 1] scales both chroma down. */
        double k = 1.0;
        k = ChromaRoom(yOut, 1.402 * c[1], k);
        k = ChromaRoom(yOut, -0.344136 * c[0] - 0.714136 * c[1], k);
        k = ChromaRoom(yOut, 1.772 * c[0], k);
        *cb10 = Clamp10((c[0] * k + 0.5) * 1023.0);
        *cr10 = Clamp10((c[1] * k + 0.5) * 1023.0);
    }
    return Clamp10(yOut * 1023.0);
}

/* Tone-maps the packed frame in place (a pair's chroma at the pair's first luma). Returns the mean
 * output luma in [0, 1]. */
static double ApplyCurves(const KorvelLtmCurves* curves, CurveTables* tables, uint8_t* buffer, uint32_t width,
                          uint32_t height) {
    MakeCurveTables(curves, tables);
    const uint32_t stride = FrameStride(width);
    double sum = 0.0;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = buffer + (size_t)y * stride;
        for (uint32_t x = 0; x < width; x += 2) {
            uint32_t s[4];
            UnpackGroup(line + (size_t)(x / 2u) * 5u, s);
            uint32_t u = s[0];
            uint32_t v = s[2];
            const uint32_t y0 = ApplySample(tables, s[1], &u, &v);
            const uint32_t y1 = ApplySample(tables, s[3], NULL, NULL);
            PackGroup(line + (size_t)(x / 2u) * 5u, u, y0, v, y1);
            sum += (double)(y0 + y1) / 1023.0;
        }
    }
    return sum / ((double)width * (double)height);
}

/* ---- one camera ---- */

typedef struct Camera {
    const char* name;
    uint32_t cameraType;
    uint32_t width0, height0; /* size until RESIZE_AT */
    uint32_t width1, height1; /* size from RESIZE_AT on */
    /* results */
    int failed;
    double brightIn, brightOut, darkIn, darkOut; /* mean luma over settled frames of each phase */
} Camera;

static double MeanLuma(const uint8_t* buffer, uint32_t width, uint32_t height) {
    const uint32_t stride = FrameStride(width);
    double sum = 0.0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; x += 2) {
            uint32_t s[4];
            UnpackGroup(buffer + (size_t)y * stride + (size_t)(x / 2u) * 5u, s);
            sum += (double)(s[1] + s[3]) / 1023.0;
        }
    }
    return sum / ((double)width * (double)height);
}

static int CheckCurves(const KorvelLtmCurves* curves) {
    for (int i = 0; i < 65; ++i) {
        if (curves->Tms[i] > 32767u) {
            return 0;
        }
    }
    for (int j = 0; j < 17; ++j) {
        if (curves->Csp[j] > 1023u || curves->Csn[j] > 1023u) {
            return 0;
        }
    }
    return 1;
}

static void* RunCamera(void* argument) {
    Camera* camera = (Camera*)argument;
    KorvelInitInfo init;
    memset(&init, 0, sizeof(init));
    init.cameraType = camera->cameraType;
    init.rawWidth = 4000;
    init.rawHeight = 3000;
    KorvelHandle handle = NULL;
    KorvelResult result = KorvelCreate(&handle, &init);
    if (result != 0) {
        fprintf(stderr, "%s: KorvelCreate returned %u\n", camera->name, (unsigned)result);
        camera->failed = 1;
        return NULL;
    }

    /* Records the library writes into: one set per handle, reused for every frame. */
    KorvelFaceInfo faces;
    KorvelAeInfo ae;
    KorvelInputInfo* input = calloc(1, sizeof(KorvelInputInfo));
    KorvelOutput* output = calloc(1, sizeof(KorvelOutput));
    CurveTables* tables = malloc(sizeof(CurveTables));
    uint8_t* buffer = NULL;
    uint32_t width = 0;
    uint32_t height = 0;
    int brightFrames = 0;
    int darkFrames = 0;
    if (input == NULL || output == NULL || tables == NULL) {
        camera->failed = 1;
    }
    for (uint32_t frame = 0; frame < FRAME_COUNT && !camera->failed; ++frame) {
        const uint32_t wantW = frame < RESIZE_AT ? camera->width0 : camera->width1;
        const uint32_t wantH = frame < RESIZE_AT ? camera->height0 : camera->height1;
        if (wantW != width || wantH != height) {
            /* A new size on the same handle: the buffer is stride x height, nothing else changes. */
            free(buffer);
            width = wantW;
            height = wantH;
            buffer = malloc((size_t)FrameStride(width) * height);
            if (buffer == NULL) {
                camera->failed = 1;
                break;
            }
        }
        const int dark = frame >= DARK_FROM && frame < DARK_UNTIL;
        const double exposure = dark ? DARK_EXPOSURE : 1.0;
        /* The face is there for frames 10-24 and 65-79, a quarter of the frame's width wide. */
        const int faceShown = (frame >= 10 && frame < 25) || (frame >= 65 && frame < 80);
        Rect face = {width / 3u, height / 4u, width / 4u, height / 3u};
        PaintFrame(buffer, width, height, exposure, faceShown ? &face : NULL);

        memset(input, 0, sizeof(*input));
        memset(&faces, 0, sizeof(faces));
        memset(&ae, 0, sizeof(ae));
        if (frame < DETECTOR_STARTS) {
            faces.faceNum = KORVEL_FACE_NUM_NO_RESULT; /* the detector has not started yet */
        } else if (faceShown) {
            /* Face coordinates are four units per frame pixel. */
            faces.faceNum = 1;
            faces.faceRect[0].left = 4u * face.x;
            faces.faceRect[0].top = 4u * face.y;
            faces.faceRect[0].width = 4u * face.w;
            faces.faceRect[0].height = 4u * face.h;
        }
        ae.frameNum = frame; /* counts from 0 on this handle */
        ae.aeLV = dark ? 60 : 100;
        input->faceInfo = &faces;
        input->aeInfo = &ae;
        input->cameraType = camera->cameraType; /* the handle's own type on every frame */
        input->expo = (uint32_t)(10000.0 * exposure);
        input->gain = 256;
        input->shortExpo = input->expo / 4u;
        input->shortGain = 256;
        input->stable = 1;
        input->zoomRatio = 1.0f;

        YuvFrame yuv = {(uint16_t)height, (uint16_t)width, buffer};
        result = KorvelProcess(handle, yuv, input, output);
        if (result != 0 || !CheckCurves(&output->ltmCurves)) {
            fprintf(stderr, "%s: frame %u: KorvelProcess returned %u\n", camera->name, (unsigned)frame,
                    (unsigned)result);
            camera->failed = 1;
            break;
        }
        const double meanIn = MeanLuma(buffer, width, height);
        const double meanOut = ApplyCurves(&output->ltmCurves, tables, buffer, width, height);
        /* Settled frames of each phase: the last ten before the exposure changes back. */
        if (frame >= DARK_UNTIL - 10 && frame < DARK_UNTIL) {
            camera->darkIn += meanIn;
            camera->darkOut += meanOut;
            ++darkFrames;
        } else if (frame >= DARK_FROM - 10 && frame < DARK_FROM) {
            camera->brightIn += meanIn;
            camera->brightOut += meanOut;
            ++brightFrames;
        }
    }
    if (brightFrames > 0 && darkFrames > 0) {
        camera->brightIn /= brightFrames;
        camera->brightOut /= brightFrames;
        camera->darkIn /= darkFrames;
        camera->darkOut /= darkFrames;
    }

    /* Teardown: retry only while the handle is still there (a refused model unload). */
    for (int attempt = 0; attempt < 3 && handle != NULL; ++attempt) {
        result = KorvelDestroy(&handle);
    }
    if (handle != NULL) {
        fprintf(stderr, "%s: KorvelDestroy returned %u\n", camera->name, (unsigned)result);
        camera->failed = 1;
    }
    free(buffer);
    free(tables);
    free(output);
    free(input);
    return NULL;
}

int main(void) {
#ifdef KORVEL_EXAMPLE_HOST_LOG
    HostLogSetMinLevel(3); /* DEBUG */
#endif
    Camera cameras[2] = {
        {"main", 0u, 640u, 480u, 960u, 540u, 0, 0.0, 0.0, 0.0, 0.0},
        {"front", 4u, 480u, 640u, 720u, 960u, 0, 0.0, 0.0, 0.0, 0.0},
    };
    pthread_t threads[2];
    for (int i = 0; i < 2; ++i) {
        if (pthread_create(&threads[i], NULL, RunCamera, &cameras[i]) != 0) {
            fprintf(stderr, "cannot start the %s camera's thread\n", cameras[i].name);
            return 1;
        }
    }
    int status = 0;
    for (int i = 0; i < 2; ++i) {
        pthread_join(threads[i], NULL);
        const Camera* camera = &cameras[i];
        if (camera->failed) {
            status = 1;
            continue;
        }
        /* The curves track the exposure: the dark frames get the stronger lift. */
        const double brightLift = camera->brightOut / camera->brightIn;
        const double darkLift = camera->darkOut / camera->darkIn;
        printf("%s: %d frames, mean luma bright %.3f -> %.3f, dark %.3f -> %.3f\n", camera->name, FRAME_COUNT,
               camera->brightIn, camera->brightOut, camera->darkIn, camera->darkOut);
        if (!(darkLift > brightLift)) {
            fprintf(stderr, "%s: the dark frames were lifted %.3fx, the bright ones %.3fx\n", camera->name,
                    darkLift, brightLift);
            status = 1;
        }
    }
    if (status == 0) {
        printf("camera service: both cameras ran, were tone-mapped and torn down\n");
    }
    return status;
}
