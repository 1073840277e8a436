/*
 * Korvel: local tone-mapping curves for a camera stream.
 *
 * The camera service creates one handle per camera and capture mode, hands every frame with its
 * exposure statistics and face list to KorvelProcess, and applies the fixed-point curves that come
 * back in KorvelOutput. All records are plain C with natural alignment; their layout is part of the
 * interface, so words the library does not read are declared too.
 *
 * Threads: calls for one handle must come from one thread at a time; different handles may be used
 * from different threads at once (they share only read-only tables, the persistence files, where
 * the last writer wins, and the dump folder).
 */
#ifndef KORVEL_H
#define KORVEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 success, 1 general failure; other values are passed up unchanged from the failing step. */
typedef uint32_t KorvelResult;

/* Opaque: the address of the library's engine object. */
typedef void* KorvelHandle;

/* Creation parameters, read by KorvelCreate only. */
typedef struct KorvelInitInfo {
    uint32_t cameraType;   /* 4 and 5 are front cameras, 2 the tele camera, 999 never set */
    uint32_t cameraID;     /* logged only */
    uint32_t initReserved; /* not read */
    uint32_t vividType;    /* logged only */
    uint32_t rawWidth;     /* sensor size, copied into each network and its info dump */
    uint32_t rawHeight;
    uint32_t dumpEnable;  /* nonzero: every network writes debug dumps */
    uint32_t captureMode; /* 2 professional, 8 forces network 0, 47 ignores faces */
} KorvelInitInfo;

/* Packed 10-bit YUV 4:2:2; each line is width * 20 / 8 bytes rounded up to a multiple of 128. */
typedef struct YuvFrame {
    uint16_t height; /* lines, nonzero */
    uint16_t width;  /* pixels, nonzero */
    uint8_t* buffer; /* height lines of the stride above, not null */
} YuvFrame;

/* The network-side image: the chosen network's run buffer after preparation. */
typedef struct Frame {
    uint16_t height; /* 480 until the first frame is prepared */
    uint16_t width;  /* 640 until the first frame is prepared */
    uint8_t* buffer;
} Frame;

/* One face in the face detector's coordinates (four times the frame size). */
typedef struct KorvelFaceRect {
    uint32_t left;
    uint32_t top;
    uint32_t width;
    uint32_t height;
} KorvelFaceRect;

#define KORVEL_MAX_FACES 10
/* faceNum value meaning that the face detector delivered no result for this frame. */
#define KORVEL_FACE_NUM_NO_RESULT 2147483647u

typedef struct KorvelFaceInfo {
    uint32_t faceNum; /* 0 to 10, or KORVEL_FACE_NUM_NO_RESULT; the library may rewrite the list */
    KorvelFaceRect faceRect[KORVEL_MAX_FACES];
} KorvelFaceInfo;

/* Exposure and scene record of one frame. The library writes captureMode, vividType and aiType. */
typedef struct KorvelAeInfo {
    uint32_t masterAIEnable;   /* scene-AI switch */
    int32_t aiType;            /* scene class; reduced to its low 8 bits each frame */
    uint32_t vividType;        /* set to 0 each frame */
    int32_t sdType;            /* dumped only */
    int32_t aeLV;              /* exposure light value */
    int32_t awb[3];            /* dumped only */
    int32_t amsSpecCh8Ori[10]; /* dumped only */
    float cam2std[9];          /* dumped only */
    uint32_t aeReserved[9];    /* not read */
    float luxIndex;
    int32_t cct;           /* dumped only */
    int32_t manualAERatio; /* nonzero: manual exposure, the network does not run */
    int32_t captureMode;   /* overwritten with the handle's capture mode */
    uint32_t frameNum;     /* the caller's frame counter */
    uint8_t MISO;          /* manual ISO flag */
    uint8_t MShutter;      /* manual shutter flag */
    uint32_t dr;           /* dynamic-range level */
    uint8_t singleFrame;   /* 1: no temporal filtering for this frame */
} KorvelAeInfo;

/* Per-frame input. faceInfo and aeInfo must point to writable records. */
typedef struct KorvelInputInfo {
    KorvelFaceInfo* faceInfo;
    uint32_t cropLeft;
    uint32_t cropTop;
    uint32_t cropWidth;
    uint32_t cropHeight;
    KorvelAeInfo* aeInfo;
    uint32_t reserved0;
    int32_t motion; /* low 8 bits, signed, compared with 0 */
    int32_t stable; /* low 8 bits, signed, compared with 1 and 2 */
    uint32_t reserved1[3];
    uint32_t expo; /* long-frame exposure; expo * gain drives the stability measure */
    uint32_t gain;
    uint32_t shortExpo;
    uint32_t shortGain;
    uint32_t averLum; /* dumped only */
    int32_t aeCurve[257];
    int32_t gtmRatio;
    uint32_t aeToneDrcGain;
    int32_t touchAE;
    float zoomRatio; /* faces count only below 20 */
    uint16_t gtmCurve[129];
    uint32_t atrCurve[257]; /* element 6 feeds the exposure-difference input of float networks */
    int32_t ccm[18];
    int32_t distance;
    uint32_t LastTms[65];
    uint32_t LastCsp[17];
    uint32_t LastCsn[17];
    uint32_t reserved2[47];
    uint32_t cameraType; /* 3 and 6 are refused */
} KorvelInputInfo;

/* Output curves. Tms: value * 4095.875 in 0..32767; Csp, Csn: value * 255.75 in 0..1023. */
typedef struct KorvelLtmCurves {
    uint32_t Tms[65];
    uint32_t Csp[17];
    uint32_t Csn[17];
} KorvelLtmCurves;

typedef struct KorvelOutput {
    KorvelLtmCurves ltmCurves; /* written only by a successful frame */
    uint32_t auxWord0;         /* 0 after every call that passed the argument checks */
    uint32_t auxReserved[12];  /* neither read nor written */
    uint32_t auxWord1;         /* as auxWord0 */
} KorvelOutput;

/* Makes a handle in *handle. A non-null *handle is overwritten on success (and warned about). */
KorvelResult KorvelCreate(KorvelHandle* handle, const KorvelInitInfo* initInfo);

/* Computes the curves of one frame into output. On failure output->ltmCurves is left as it was. */
KorvelResult KorvelProcess(KorvelHandle handle, YuvFrame yuvFrame, KorvelInputInfo* input,
                           KorvelOutput* output);

/* Releases the handle and sets *handle to null; a nonzero result leaves it alive for another try. */
KorvelResult KorvelDestroy(KorvelHandle* handle);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_H */
