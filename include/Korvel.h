/*
 * Korvel: local tone-mapping curves for a camera stream.
 *
 * The camera service creates one handle per camera and capture mode, hands every frame with its
 * exposure statistics and face list to KorvelProcess, and applies the fixed-point curves that come
 * back in KorvelOutput. All records are plain C with natural alignment; their layout is part of the
 * interface, so words the library does not read are declared too. No length or version field is
 * read: records shorter than declared here are not detected.
 *
 * Results. Every call returns 0 for success and 1 for every failure the library detects (it has
 * no other codes today; treat any nonzero value as failure). Each failure writes a WARN or ERROR
 * line to the log first. The state of the handle after each result is given at each function.
 *
 * Threads. The library starts no threads and takes no locks. Calls for one handle must come from
 * one thread at a time; different handles may be used from different threads at once. They share
 * only read-only tables, the two persistence files (the last writer wins) and the dump folder. The
 * runtime may use worker threads of its own inside a call (the host runtime runs its
 * pre-processing and its network on OpenCV's thread pool).
 *
 * Files. Every path is fixed (on the host prefixed with the build's KORVEL_DEVICE_ROOT):
 *   read at KorvelCreate:  /chip_prod/etc/camera/cnnmodel/korvel/NetConfigLtm*.txt of the handle's
 *                          networks (regular files at their canonical paths, no links) and the
 *                          model files they name, which must resolve inside that folder. A
 *                          missing or refused one fails the creation.
 *   loaded at KorvelCreate: /vendor/lib64/libnnx.so (dlopen, once per network; closed by a
 *                          successful KorvelDestroy). Missing: the creation fails.
 *   /data/vendor/camera/korvel_face_info.txt  the last face list: read at KorvelCreate, written at
 *                          KorvelDestroy when the last frame had a face.
 *   /data/vendor/camera/korvel_curves.txt     the working curves of professional mode under manual
 *                          exposure (read and written on those frames only).
 *     Both are written to a fresh file beside them that is then renamed over the old one, with mode
 *     0644: the process needs write and search rights on /data/vendor/camera/. A link, FIFO or other
 *     non-regular file there reads as no file. A face file that cannot be written is logged at DEBUG
 *     only (the old one stays); a curve file that cannot be read or written fails that frame.
 *   /data/vendor/camera/img/  debug dumps, only while dumps are on (dumpEnable at creation or in a
 *                          configuration): the folder must exist and be writable, else every
 *                          network run fails its frame. Files are made with the process's umask.
 *   The face file carries faces from handle to handle, in one process or across processes: a
 *   handle created within a second of destroying another (of any camera: main to front included)
 *   takes that handle's last faces for its frames 0 to 4, until its own detector delivers a result
 *   (see faceNum). Deliver a real result (0 faces is one) from frame 0 to avoid it.
 *
 * Logs. Every line goes to OH_LOG_Print: type core, domain 0xD002BA9, tag "KORVEL_V20240307";
 * levels DEBUG (per-frame traces), INFO (creation, destruction, a summary on period frames), WARN
 * (tolerated oddities), ERROR (failures). On the host the log stand-in libhilog.so writes lines of
 * INFO and above to stderr; a host program sees DEBUG lines by calling HostLogSetMinLevel(3) from
 * <hilog/host_log.h>, installed beside this header by a host build (link -lhilog or Korvel::hilog).
 *
 * What the library cannot tell. It refuses what it can see (null records, a null or empty frame,
 * camera types 3 and 6, a face count above 10, a frame too small for the chosen network, a network
 * a handle lacks) with result 1 and an ERROR line. It cannot see, and so never reports: a buffer
 * whose stride differs from the one below (no field carries it; a shorter one is read past its end,
 * a padded one gives result 0 with wrong curves), faces given in frame pixels instead of the face
 * coordinates below (they only look small), a frame counter that does not count, a frame camera
 * type that differs from the handle's or means nothing (any value but 3 and 6 is taken), exposure
 * figures in changing units, and records shorter than declared.
 */
#ifndef KORVEL_H
#define KORVEL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 success; nonzero failure (1 is the only failure code the library produces). */
typedef uint32_t KorvelResult;

/* Opaque: the address of the library's engine object. */
typedef void* KorvelHandle;

/*
 * Camera types. The handle's type (KorvelInitInfo) chooses the networks: 4 and 5 (front) get the
 * front network and its over-exposure ratio, any other type the main networks (professional mode
 * aside). The frame's type (KorvelInputInfo) chooses the darkening table and the front-camera
 * statistics of each network run: 1 wide, 2 tele (moon mode possible), 4 and 5 front, any other
 * value main. So pass the handle's own type with every frame: a front handle fed 0 (a zeroed
 * record) gets the main darkening, with result 0 and no log. A change of the frame's type from one
 * frame to the next makes that frame unsteady (see frameNum). 3 and 6 are refused per frame; every
 * other value is accepted. Meaningful values: 0 (main), 1 or 2 on a main handle; 4 or 5 on a front
 * handle.
 */

/* Creation parameters, read by KorvelCreate only. */
typedef struct KorvelInitInfo {
    uint32_t cameraType;   /* the handle's camera type for its life, see above */
    uint32_t cameraID;     /* logged only */
    uint32_t initReserved; /* not read */
    uint32_t vividType;    /* logged only */
    uint32_t rawWidth;     /* sensor size: written into the networks' info dumps only */
    uint32_t rawHeight;
    uint32_t dumpEnable; /* nonzero: every network writes debug dumps (needs the dump folder) */
    /* Capture mode for the handle's life: 2 professional (network 4 only; under manual exposure the
     * curves are frozen through the curve file), 8 always network 0, 47 macro (faces are not counted,
     * macro darkening). On a front handle 2 and 8 choose a network the handle does not have: every
     * frame then fails with result 1. */
    uint32_t captureMode;
} KorvelInitInfo;

/*
 * Packed 10-bit YUV 4:2:2. Each pair of pixels is one 5-byte group holding the 10-bit samples
 * U, Y0, V, Y1 as a little-endian bit stream: sample k of the group in bits 10k..10k+9, bit 0 being
 * the lowest bit of byte 0. So U = b0 | (b1 & 0x03) << 8, Y0 = b1 >> 2 | (b2 & 0x0F) << 6,
 * V = b2 >> 4 | (b3 & 0x3F) << 4, Y1 = b3 >> 6 | b4 << 2. The library uses the top 8 bits of each.
 * Lines start at a stride of width * 20 / 8 bytes (integer division) rounded up to a multiple of
 * 128; the buffer holds height such lines. The frame carries no stride and nothing checks it: a
 * buffer with a shorter stride is read past its end, one with a longer stride is read skewed.
 * Worked example, 1920 x 1080: 1920 * 20 / 8 = 4800, rounded up to 4864 bytes per line, a buffer of
 * 4864 * 1080 = 5253120 bytes. Pixels 0 and 1 of a mid-grey line (all samples 512 = 0x200) are the
 * bytes 00 02 08 20 80; Y0 = 1023 with the other three 0 is 00 FC 0F 00 00.
 *
 * Smallest frame: with the runtime's pre-processing (every shipped network but the professional
 * one) the width is rounded to the nearest multiple of 16 * divW of the chosen network and the
 * height divided by divH, so a frame narrower than 8 * divW or lower than divH fails with result 1
 * and "new rgbFrame.buffer fails!" (not a memory shortage). With the shipped networks: at least
 * 16 x 2 on main and front handles, 1 x 1 on a professional handle.
 *
 * The size may change from one frame to the next on the same handle, without a log or a reset:
 * the filtered curves continue, and the network input takes the new size on the next frame the
 * network runs on.
 */
typedef struct YuvFrame {
    uint16_t height; /* lines, nonzero */
    uint16_t width;  /* pixels, nonzero */
    uint8_t* buffer; /* height lines of the stride above, not null */
} YuvFrame;

/* The network-side image: the chosen network's run buffer after preparation. Internal. */
typedef struct Frame {
    uint16_t height; /* 480 until the first frame is prepared */
    uint16_t width;  /* 640 until the first frame is prepared */
    uint8_t* buffer;
} Frame;

/*
 * One face in face coordinates: four units per pixel of the frame, so left and width run over
 * 0 .. 4 * frame width, top and height over 0 .. 4 * frame height (a face in the left half of a
 * 1920 x 1080 frame: left 0, width 3840, top 0, height 4320). Rectangles are not validated; parts
 * outside the frame are clipped away. A face counts when (width / (4 * W)) * (height / (4 * H)) is
 * above 0.002, zoomRatio is below 20 and the capture mode is not 47, where W x H is the size of the
 * most recently prepared network-side frame: 640 x 480 until the handle's first frame is prepared,
 * afterwards the frame's size with its width rounded as above. So on the first frame of a larger
 * frame size a small face may count (0.11 % of a 1080p frame does), and a face given in frame
 * pixels is 16 times too small in area, which the library cannot tell.
 */
typedef struct KorvelFaceRect {
    uint32_t left;
    uint32_t top;
    uint32_t width;
    uint32_t height;
} KorvelFaceRect;

#define KORVEL_MAX_FACES 10
/* faceNum value meaning that the face detector delivered no result for this frame. */
#define KORVEL_FACE_NUM_NO_RESULT 2147483647u

/*
 * faceNum: 0 to 10, or KORVEL_FACE_NUM_NO_RESULT; any other value fails the frame with result 1.
 * The library rewrites a no-result list: on frames 0 to 4 with the faces of the face file (if a
 * handle was destroyed within a second before this one was created, see Files) until the first
 * real result, else with no faces; on later frames with the previous list for up to 8 frames of a
 * paused detector, then with no faces. Any real result, 0 faces included, ends both.
 */
typedef struct KorvelFaceInfo {
    uint32_t faceNum;
    KorvelFaceRect faceRect[KORVEL_MAX_FACES];
} KorvelFaceInfo;

/* Exposure and scene record of one frame. The library writes captureMode, vividType and aiType. */
typedef struct KorvelAeInfo {
    uint32_t masterAIEnable; /* scene-AI switch, 1 on: part of the networks' scene input */
    int32_t aiType;          /* scene class, reduced to its low 8 bits each frame: 1, 10, 117 choose
                                network 1; 3 macro, 115 moon (tele), 120 pet darkening */
    uint32_t vividType;      /* set to 0 each frame */
    int32_t sdType;          /* dumped only */
    /* Exposure light value on the scale of the configurations' AELVThd tables (shipped: 0 to 250,
     * brighter is higher; values beyond a table take its end). Chooses the darkening, the moon mode
     * and the front over-exposure gain; float networks see aeLV / 140. */
    int32_t aeLV;
    int32_t awb[3];            /* dumped only */
    int32_t amsSpecCh8Ori[10]; /* dumped only */
    float cam2std[9];          /* dumped only */
    uint32_t aeReserved[9];    /* not read */
    float luxIndex;            /* logged and dumped only: the curves do not depend on it */
    int32_t cct;               /* dumped only */
    int32_t manualAERatio;     /* nonzero: manual exposure, the network does not run */
    int32_t captureMode;       /* overwritten with the handle's capture mode */
    /*
     * The caller's frame counter: count 0, 1, 2, ... from the handle's first frame (gaps from
     * dropped frames are fine). It decides the run schedule: the network runs on a frame when
     * frameNum % period == 0 (period 1 while the exposure is unsteady and for the 5 frames after,
     * then 4, or 8 while the device is held still: stable 1 or 2 with motion 0), and on every frame
     * until the first filtered curves exist. The filter weight is forced to 1 while frameNum < 4,
     * and frames 0 to 4 are the face detector's start window (see faceNum). A constant value breaks
     * all of it: with 7 (or 4t + 1, or any value that is no multiple of 4) the network runs only on
     * an unsteady frame and the 5 after it, then the curves freeze while the picture changes; with
     * 0 the network runs on every frame and nothing is filtered.
     */
    uint32_t frameNum;
    uint8_t MISO;        /* manual ISO flag: in professional mode, nonzero is manual exposure */
    uint8_t MShutter;    /* manual shutter flag, as MISO */
    uint32_t dr;         /* dynamic-range level, against the configurations' DrLevel */
    uint8_t singleFrame; /* exactly 1: no temporal filtering for this frame */
} KorvelAeInfo;

/*
 * Per-frame input. faceInfo and aeInfo must point to writable records. Not read (except into
 * debug dumps): reserved*, cropLeft/Top/Width/Height, averLum, aeCurve, gtmRatio, aeToneDrcGain,
 * touchAE, gtmCurve, ccm, distance, and LastTms/LastCsp/LastCsn (the library keeps its own
 * previous curves).
 */
typedef struct KorvelInputInfo {
    KorvelFaceInfo* faceInfo;
    uint32_t cropLeft;
    uint32_t cropTop;
    uint32_t cropWidth;
    uint32_t cropHeight;
    KorvelAeInfo* aeInfo;
    uint32_t reserved0;
    int32_t motion; /* low 8 bits, signed: 0 means no motion */
    int32_t stable; /* low 8 bits, signed: 1 or 2 means the device is held still */
    uint32_t reserved1[3];
    /* Long-frame exposure time and gain in any units the caller keeps fixed: only the product
     * expo * gain is used, relative to the previous frame's. The exposure is steady while it and
     * shortExpo * shortGain each change by less than 15 % and the frame's cameraType stays. A
     * product of 0 makes its frame and the next unsteady: products left at 0 run the network on
     * every frame, unfiltered. */
    uint32_t expo;
    uint32_t gain;
    uint32_t shortExpo;
    uint32_t shortGain;
    uint32_t averLum;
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
    uint32_t cameraType; /* the frame's camera type, see the camera types above */
} KorvelInputInfo;

/*
 * Output curves in fixed point, over the frame's encoded luma Y in [0, 1] (code / 1023):
 *   Tms[i]: tone gain at Y = i / 64, times 4095.875 (so 4096 is gain 1.0), 0..32767 (gain 0..8).
 *   Csp[j], Csn[j]: saturation factor at Y = j / 16, times 255.75, 0..1023 (factor 0..4); Csp for
 *   a chroma component >= 0, Csn for one < 0. Neutral is 1.5 (code 384), not 1.0.
 * How the reference models assume an image pipeline applies them (tools/models/README.md holds
 * the one definition, the simulator's previews implement it), per pixel with chroma Cb, Cr as
 * signed offsets from mid-grey (code / 1023 - 0.5):
 *   g = Tms / 4095.875 interpolated linearly at the pixel's luma (an ISP takes a local, smoothed
 *       luma); Y' = min(1, Y * g);
 *   s = Csp / 255.75 (C >= 0) or Csn / 255.75 (C < 0) interpolated linearly at the same luma;
 *       C' = C * g * s / 1.5 for each of Cb and Cr, so 1.5 keeps colourfulness relative to luma,
 *       above adds colour, below removes it;
 *   if the RGB of (Y', Cb', Cr') leaves [0, 1], both chroma components are scaled down by one
 *   factor until it fits (hue kept).
 */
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

/*
 * Makes a handle in *handle: reads the configurations, loads the models on the runtime, restores
 * the face file. 0: *handle is the new handle (a non-null *handle is overwritten, with a warning,
 * and not destroyed). 1: *handle is left as it was and nothing is kept (a null handle address, a
 * null initInfo, a missing or refused file, a runtime or allocation failure).
 */
KorvelResult KorvelCreate(KorvelHandle* handle, const KorvelInitInfo* initInfo);

/*
 * Computes the curves of one frame into output. 0: output->ltmCurves holds them. 1: the frame is
 * refused (a null handle, input, aeInfo, faceInfo or output; a null buffer or a zero size; camera
 * type 3 or 6; an illegal faceNum; a frame too small; a network the handle lacks; a failed network
 * run, curve file or dump); output->ltmCurves is left as it was, and the handle stays usable for
 * the next frame. In every case past the null checks auxWord0 and auxWord1 are 0.
 */
KorvelResult KorvelProcess(KorvelHandle handle, YuvFrame yuvFrame, KorvelInputInfo* input,
                           KorvelOutput* output);

/*
 * Stores the last face list (see Files), releases the handle and sets *handle to null: result 0.
 * A null handle address: 0 with a warning, nothing done. *handle null (already destroyed): 1 with
 * an error line, nothing done; do not retry. The runtime refusing to unload a model: 1 with a
 * warning, the models are asked to unload and the handle stays valid; another KorvelDestroy may
 * succeed, but frames on it are refused. So retry only while *handle is non-null.
 */
KorvelResult KorvelDestroy(KorvelHandle* handle);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_H */
