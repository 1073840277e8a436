/* Control interface of the tests' scriptable runtime double (libnnx.so in the tests' device tree).
 *
 * The double implements the thirteen runtime functions. Every call is recorded with copies of the
 * records and texts it received. Handles are the addresses of records the double keeps until
 * FakeNnx_Reset, so a call with a destroyed or unknown handle is counted as a misuse (and fails)
 * instead of crashing. Tensor storage is freed on destroy (a late write shows under the address
 * sanitizer) and followed by guard bytes: a write past its end counts as a misuse.
 *
 *   tensor storage:  product of the four extents x element size (type 4: 1, 6: 2, 1 and others: 4)
 *   image storage:   height x width x channels (format 5: 2 channels, otherwise 1)
 *   both start filled with 0xCD bytes
 *   raw pre-processing block: FAKENNX_RAW_BLOCK_SIZE bytes, each FAKENNX_RAW_BLOCK_FILL at start
 *
 * Every function may be called from several threads at once: each holds one lock for its call,
 * so calls of different handles interleave but never overlap. FakeNnx_Call's record is valid
 * until the next call into the double from any thread.
 *
 * Tests reach these functions through tests/support/FakeNnxHandle.h, which opens the installed copy
 * itself, so that the library's later open of the same path hits the same loaded object.
 *
 * A second build, libnnx_partial.so, leaves out NNModelManagerCreateWithConfig and NNModelRun;
 * libnnx_without_NAME.so leaves out the one runtime function NAME, for each of the thirteen. Each
 * FAKENNX_WITHOUT_NAME definition drops NAME.
 */
#ifndef KORVEL_TESTS_FAKENNX_FAKE_NNX_CONTROL_H
#define KORVEL_TESTS_FAKENNX_FAKE_NNX_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FAKENNX_RAW_BLOCK_SIZE 256
#define FAKENNX_RAW_BLOCK_FILL 0xEE
#define FAKENNX_MAX_ARGS 10

typedef struct FakeNnxCall {
    char function[48];
    /* Arguments in order; handles and other pointers as addresses, texts as their address. */
    uint64_t args[FAKENNX_MAX_ARGS];
    uint32_t argCount;
    /* Copy of the record argument (manager config, model file desc, tensor desc), else size 0. */
    uint8_t record[192];
    uint32_t recordSize;
    /* Load: model name and model path. Runs: model name. Copied during the call. */
    char text0[256];
    char text1[512];
    /* Runs: the input, parameter set and output handles received. */
    uint64_t inputs[4];
    uint64_t paras[4];
    uint64_t outputs[4];
    /* What the call returned: the handle address or the code. */
    uint64_t result;
} FakeNnxCall;

enum FakeNnxKind { FAKENNX_MANAGER = 1, FAKENNX_TENSOR = 2, FAKENNX_IMAGE = 3, FAKENNX_AIPP = 4 };

typedef struct FakeNnxObject {
    int kind;      /* FakeNnxKind */
    int alive;     /* 0 once destroyed */
    void* storage; /* tensor or image storage, raw block of a parameter set; null when dead */
    size_t storageSize;
    int32_t imageHeight; /* images only */
    int32_t imageWidth;
    int32_t imageFormat;
    uint32_t modelLoaded; /* managers: number of successful loads */
} FakeNnxObject;

/* Forgets every call, rule and object (freeing all storage) and the scripted output. */
void FakeNnx_Reset(void);

size_t FakeNnx_CallCount(void);
/* Call number index (0 first), or null. Valid until the next call into the double. */
const FakeNnxCall* FakeNnx_Call(size_t index);
size_t FakeNnx_CountOf(const char* function);

/* Makes the nth call (1 first, counted from now) of function fail; nth 0 makes every later call
 * fail. Pointer results become null; code results become code; void functions only record. */
void FakeNnx_FailCall(const char* function, uint32_t nth, int32_t code);

/* Every following run copies these bytes (at most the output tensor's size) into the storage of its
 * first output before returning. Size 0 stops it. */
void FakeNnx_SetOutput(const void* bytes, size_t size);

/* 1 and *info filled when handle is (or was) an object of the double, else 0. */
int FakeNnx_Object(const void* handle, FakeNnxObject* info);
/* Objects created and not yet destroyed. */
size_t FakeNnx_LiveObjects(void);
/* Calls that named an unknown or destroyed handle (including a second destroy), destroying a
 * manager before its tensors, and storages written past their end. */
size_t FakeNnx_Misuses(void);
/* 1 while the calling thread is inside a function of the double (its own allocations), else 0.
 * Takes no lock. */
int FakeNnx_InCall(void);

#ifdef __cplusplus
}
#endif

#endif
