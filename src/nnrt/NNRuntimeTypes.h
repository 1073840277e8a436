// What passes between the library and the neural-network runtime: its opaque handles, the records
// the library builds for it, and the C signatures of the thirteen runtime functions that the library
// looks up by name. The layouts are fixed by the runtime's byte offsets; every byte not named here
// is written as 0. A replacement runtime (the tests' double) implements the same signatures.
#ifndef KORVEL_NNRT_NN_RUNTIME_TYPES_H
#define KORVEL_NNRT_NN_RUNTIME_TYPES_H

#include <cstddef>
#include <cstdint>

// Opaque handles, owned by the runtime.
struct NNModelManager;    // a model manager with its loaded model
struct NNTensorBuffer;    // a tensor with runtime-owned storage
struct NNTensorAippPara;  // hardware pre-processing parameters

enum NNErrorCode : int32_t {
    NN_ERROR_NONE = 0,  // anything else is a failure
    // The call layer's own code for a function the runtime does not export: the call never ran.
    NN_ERROR_UNRESOLVED = -1,
};

enum NNImageFormat : int32_t {
    NN_IMAGE_LUMA = 2,               // 8-bit luma only
    NN_IMAGE_YUV422_SEMIPLANAR = 5,  // 8-bit luma plane followed by the interleaved chroma
};

// Tensor element type codes.
constexpr uint32_t NN_TENSOR_TYPE_FLOAT = 1;
constexpr uint32_t NN_TENSOR_TYPE_UINT8 = 4;
constexpr uint32_t NN_TENSOR_TYPE_UINT16 = 6;

// Four-character codes: the first character is the most significant byte.
constexpr uint32_t NNFourCc(char a, char b, char c, char d) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(d));
}

// Back-end selection of a model manager.
struct NNModelManagerConfig {
    uint8_t reserved0[32];
    uint32_t backendKind;     // 32: 2 GPU, 256 HTP, 1 VEXA
    uint32_t backendVariant;  // 36
    uint32_t backendTag;      // 40: four-character code of the back-end family
    uint8_t option44;         // 44
    uint8_t reserved45[3];
    uint32_t backendQueue;  // 48
    uint8_t reserved52[4];
    uint8_t useFloat16;  // 56
    uint8_t reserved57[7];
    uint64_t extension0;  // 64
    uint64_t extension1;  // 72
    uint8_t reserved80[32];
};
static_assert(sizeof(NNModelManagerConfig) == 112, "NNModelManagerConfig is 112 bytes");
static_assert(offsetof(NNModelManagerConfig, backendKind) == 32, "layout");
static_assert(offsetof(NNModelManagerConfig, backendVariant) == 36, "layout");
static_assert(offsetof(NNModelManagerConfig, backendTag) == 40, "layout");
static_assert(offsetof(NNModelManagerConfig, option44) == 44, "layout");
static_assert(offsetof(NNModelManagerConfig, backendQueue) == 48, "layout");
static_assert(offsetof(NNModelManagerConfig, useFloat16) == 56, "layout");
static_assert(offsetof(NNModelManagerConfig, extension0) == 64, "layout");
static_assert(offsetof(NNModelManagerConfig, extension1) == 72, "layout");

// One model file to load. Both texts need to live only for the duration of the load call.
struct NNModelFileDesc {
    const char* modelName;  // 0
    const char* modelPath;  // 8: the resolved full path
    uint8_t reserved16[8];
    uint32_t fileFormat;   // 24: four-character code
    uint32_t formatLevel;  // 28
    uint32_t option32;     // 32
    uint8_t option36;      // 36
    uint8_t option37;      // 37
    uint8_t reserved38[154];
};
static_assert(sizeof(NNModelFileDesc) == 192, "NNModelFileDesc is 192 bytes");
static_assert(offsetof(NNModelFileDesc, modelName) == 0, "layout");
static_assert(offsetof(NNModelFileDesc, modelPath) == 8, "layout");
static_assert(offsetof(NNModelFileDesc, fileFormat) == 24, "layout");
static_assert(offsetof(NNModelFileDesc, formatLevel) == 28, "layout");
static_assert(offsetof(NNModelFileDesc, option32) == 32, "layout");
static_assert(offsetof(NNModelFileDesc, option36) == 36, "layout");
static_assert(offsetof(NNModelFileDesc, option37) == 37, "layout");

// Shape and element type of a tensor to create.
struct NNTensorBufferDesc {
    uint32_t extent[4];  // 0, 4, 8, 12
    uint32_t reserved16;
    uint32_t dataType;   // 20: NN_TENSOR_TYPE_*
    uint32_t cacheable;  // 24: 1, or 0 on the VEXA back-end
    uint8_t reserved28[84];
};
static_assert(sizeof(NNTensorBufferDesc) == 112, "NNTensorBufferDesc is 112 bytes");
static_assert(offsetof(NNTensorBufferDesc, extent) == 0, "layout");
static_assert(offsetof(NNTensorBufferDesc, dataType) == 20, "layout");
static_assert(offsetof(NNTensorBufferDesc, cacheable) == 24, "layout");

// The raw block behind a pre-processing parameter set: a common part, then the part of batch 0.
// Fields the library does not write keep what the runtime put there.
struct NNAippCommonPara {
    uint8_t inputFormat;         // 0: 8 two-channel, 10 luma only
    uint8_t colourConversionOn;  // 1
    uint8_t reserved2[2];
    uint8_t batchCount;  // 4
    uint8_t reserved5[3];
    int32_t srcImageW;  // 8
    int32_t srcImageH;  // 12
    // 16: YUV to RGB matrix, rows R, G, B and columns Y, U, V, 8 fraction bits.
    int16_t yuvToRgb[9];
    uint8_t reserved34[6];
    uint8_t outputBias[4];    // 40
    uint8_t chromaCentre[2];  // 44: U and V
    uint8_t reserved46[18];
};
struct NNAippBatchPara {
    uint8_t reserved64;
    uint8_t scaleOn;  // 65
    uint8_t reserved66[22];
    int32_t inputW;   // 88
    int32_t inputH;   // 92
    int32_t outputW;  // 96
    int32_t outputH;  // 100
    uint8_t reserved104[16];
    uint16_t valueOffsetHalf[8];  // 120: half-precision
    uint16_t valueScaleHalf[4];   // 136: half-precision
};
struct NNAippRawBlock {
    NNAippCommonPara common;  // 0
    NNAippBatchPara batch0;   // 64
};
constexpr size_t NN_AIPP_COMMON_OFFSET = 0;
constexpr size_t NN_AIPP_BATCH0_OFFSET = 64;
static_assert(sizeof(NNAippCommonPara) == 64, "layout");
static_assert(offsetof(NNAippRawBlock, batch0) == NN_AIPP_BATCH0_OFFSET, "layout");
static_assert(sizeof(NNAippRawBlock) == 144, "the library writes the first 144 bytes of the raw block");
static_assert(offsetof(NNAippCommonPara, inputFormat) == 0, "layout");
static_assert(offsetof(NNAippCommonPara, colourConversionOn) == 1, "layout");
static_assert(offsetof(NNAippCommonPara, batchCount) == 4, "layout");
static_assert(offsetof(NNAippCommonPara, srcImageW) == 8, "layout");
static_assert(offsetof(NNAippCommonPara, srcImageH) == 12, "layout");
static_assert(offsetof(NNAippCommonPara, yuvToRgb) == 16, "layout");
static_assert(offsetof(NNAippCommonPara, outputBias) == 40, "layout");
static_assert(offsetof(NNAippCommonPara, chromaCentre) == 44, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, scaleOn) == 65, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, inputW) == 88, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, inputH) == 92, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, outputW) == 96, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, outputH) == 100, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, valueOffsetHalf) == 120, "layout");
static_assert(NN_AIPP_BATCH0_OFFSET + offsetof(NNAippBatchPara, valueScaleHalf) == 136, "layout");

// The runtime functions, looked up by these names. Input and output arrays are arrays of tensor
// handles; runs pass the model name given at load.
using NNModelManagerCreateWithConfigFn = NNModelManager*(const NNModelManagerConfig* config);
using NNModelLoadFromFilesFn = NNErrorCode(const NNModelManager* manager, const NNModelFileDesc* files,
                                           uint32_t fileCount);
using NNTensorBufferCreateWithConfigFn = NNTensorBuffer*(const NNModelManager* manager,
                                                         const NNTensorBufferDesc* desc);
using NNTImageBufferCreateFn = NNTensorBuffer*(const NNModelManager* manager, int32_t batch, int32_t height,
                                               int32_t width, NNImageFormat format);
using NNTensorBufferGetDataFn = void*(const NNTensorBuffer* tensor);
using NNTensorAipp_createFn = NNTensorAippPara*(const NNModelManager* manager, uint32_t batchCount);
using NNTensorAipp_getRawBufferFn = void*(NNTensorAippPara* para);
using NNModelManager_runAippModelFn = NNErrorCode(const NNModelManager* manager, NNTensorBuffer** inputs,
                                                  uint32_t inputCount, NNTensorAippPara** paras,
                                                  uint32_t paraCount, NNTensorBuffer** outputs,
                                                  uint32_t outputCount, int32_t timeout,
                                                  const char* modelName);
using NNModelRunFn = NNErrorCode(const NNModelManager* manager, const char* modelName,
                                 NNTensorBuffer** inputs, uint32_t inputCount, NNTensorBuffer** outputs,
                                 uint32_t outputCount, int32_t timeout);
using NNTensorBufferDestroyFn = void(NNTensorBuffer* tensor);
using NNTensorAipp_destroyFn = void(NNTensorAippPara* para);
using NNModelUnloadFn = NNErrorCode(const NNModelManager* manager);
using NNModelManagerDestroyFn = void(NNModelManager* manager);

#endif
