// The C interface of the host neural-network runtime libnnx.so: its opaque handles, the records its
// callers fill, its codes and its thirteen functions. The byte offsets of the records are fixed by
// the callers that already exist; platform/nnx/README.md says what every field means here.
#ifndef NNX_NNX_RUNTIME_H
#define NNX_NNX_RUNTIME_H

#include <cstddef>
#include <cstdint>

#define NNX_EXPORT __attribute__((visibility("default")))

struct NNModelManager;    // one model manager, holding at most one loaded model
struct NNTensorBuffer;    // a tensor or an image tensor with runtime-owned storage
struct NNTensorAippPara;  // one pre-processing parameter set with its raw block

enum NNErrorCode : int32_t {
    NN_SUCCESS = 0,
    NN_INVALID_ARGUMENT = 1,  // null handle or array, wrong count, unknown code, wrong model name
    NN_SHAPE_MISMATCH = 2,    // a tensor's shape, type or size does not fit the model or the pre-processing
    NN_MODEL_ERROR = 3,       // model file unreadable or refused, inference failed
    NN_WRONG_STATE = 4,       // run without a loaded model, second load on one manager
};

enum NNImageFormat : int32_t {
    NN_IMAGE_LUMA = 2,               // luma plane only, width x height bytes
    NN_IMAGE_YUV422_SEMIPLANAR = 5,  // luma plane, then a plane of U, V byte pairs: width x height x 2 bytes
};

constexpr uint32_t NN_TYPE_FLOAT32 = 1;
constexpr uint32_t NN_TYPE_UINT8 = 4;
constexpr uint32_t NN_TYPE_UINT16 = 6;

// Four-character codes keep their first character in the most significant byte.
constexpr uint32_t NnxFourCc(char a, char b, char c, char d) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(d));
}
constexpr uint32_t NN_FILE_FORMAT_ONNX = NnxFourCc('O', 'N', 'N', 'X');

// Kept by the manager and reported; the host always runs on the CPU in float32.
struct NNModelManagerConfig {
    uint8_t reserved0[32];
    uint32_t deviceKind;     // 32: 2 GPU, 256 HTP, 1 VEXA on the device
    uint32_t deviceVariant;  // 36
    uint32_t deviceFamily;   // 40: four-character code
    uint8_t option44;        // 44
    uint8_t reserved45[3];
    uint32_t queuePriority;  // 48
    uint8_t reserved52[4];
    uint8_t float16Precision;  // 56
    uint8_t reserved57[7];
    uint64_t extension[2];  // 64, 72
    uint8_t reserved80[32];
};
static_assert(sizeof(NNModelManagerConfig) == 112, "layout");
static_assert(offsetof(NNModelManagerConfig, deviceKind) == 32, "layout");
static_assert(offsetof(NNModelManagerConfig, deviceVariant) == 36, "layout");
static_assert(offsetof(NNModelManagerConfig, deviceFamily) == 40, "layout");
static_assert(offsetof(NNModelManagerConfig, option44) == 44, "layout");
static_assert(offsetof(NNModelManagerConfig, queuePriority) == 48, "layout");
static_assert(offsetof(NNModelManagerConfig, float16Precision) == 56, "layout");
static_assert(offsetof(NNModelManagerConfig, extension) == 64, "layout");

// Both texts need to live only during the load call.
struct NNModelFileDesc {
    const char* modelName;  // 0: every run must pass the same name
    const char* modelPath;  // 8
    uint8_t reserved16[8];
    uint32_t fileFormat;   // 24: NN_FILE_FORMAT_ONNX
    uint32_t formatLevel;  // 28: reported only
    uint32_t option32;     // 32
    uint8_t option36;      // 36
    uint8_t option37;      // 37
    uint8_t reserved38[154];
};
static_assert(sizeof(NNModelFileDesc) == 192, "layout");
static_assert(offsetof(NNModelFileDesc, modelPath) == 8, "layout");
static_assert(offsetof(NNModelFileDesc, fileFormat) == 24, "layout");
static_assert(offsetof(NNModelFileDesc, formatLevel) == 28, "layout");
static_assert(offsetof(NNModelFileDesc, option36) == 36, "layout");

// Storage is batch x channels x height x width elements, width fastest.
struct NNTensorBufferDesc {
    uint32_t batch;     // 0
    uint32_t channels;  // 4
    uint32_t width;     // 8
    uint32_t height;    // 12
    uint32_t reserved16;
    uint32_t dataType;    // 20: NN_TYPE_*
    uint32_t memoryFlag;  // 24: 1 shared with the accelerator, 0 plain; host memory either way
    uint8_t reserved28[84];
};
static_assert(sizeof(NNTensorBufferDesc) == 112, "layout");
static_assert(offsetof(NNTensorBufferDesc, height) == 12, "layout");
static_assert(offsetof(NNTensorBufferDesc, dataType) == 20, "layout");
static_assert(offsetof(NNTensorBufferDesc, memoryFlag) == 24, "layout");

// The raw block of a pre-processing parameter set: the common part, then batch 0.
struct NNAippRawBlock {
    uint8_t inputFormat;    // 0: NN_AIPP_FORMAT_*
    uint8_t colourConvert;  // 1: 1 applies the matrix to format 8
    uint8_t reserved2[2];
    uint8_t batchCount;  // 4: must be 1
    uint8_t reserved5[3];
    int32_t srcWidth;     // 8: must equal the image tensor's width
    int32_t srcHeight;    // 12: and height
    int16_t yuvToRgb[9];  // 16: rows R, G, B; columns Y, U, V; 8 fraction bits
    uint8_t reserved34[6];
    uint8_t reserved40[4];    // 40
    uint8_t chromaCentre[2];  // 44: U, V
    uint8_t reserved46[19];
    uint8_t resizeOn;  // 65
    uint8_t reserved66[22];
    int32_t cropWidth;     // 88: region from the source's top-left corner
    int32_t cropHeight;    // 92
    int32_t outputWidth;   // 96: with resizeOn
    int32_t outputHeight;  // 100
    uint8_t reserved104[16];
    uint16_t meanHalf[4];     // 120: half precision, per channel
    uint16_t minHalf[4];      // 128
    uint16_t varReciHalf[4];  // 136
    uint8_t reserved144[48];
};
constexpr size_t NN_AIPP_RAW_BLOCK_SIZE = 192;
constexpr uint8_t NN_AIPP_FORMAT_YUV422_SEMIPLANAR = 8;
constexpr uint8_t NN_AIPP_FORMAT_LUMA = 10;
static_assert(sizeof(NNAippRawBlock) == NN_AIPP_RAW_BLOCK_SIZE, "layout");
static_assert(offsetof(NNAippRawBlock, batchCount) == 4, "layout");
static_assert(offsetof(NNAippRawBlock, srcWidth) == 8, "layout");
static_assert(offsetof(NNAippRawBlock, yuvToRgb) == 16, "layout");
static_assert(offsetof(NNAippRawBlock, chromaCentre) == 44, "layout");
static_assert(offsetof(NNAippRawBlock, resizeOn) == 65, "layout");
static_assert(offsetof(NNAippRawBlock, cropWidth) == 88, "layout");
static_assert(offsetof(NNAippRawBlock, outputWidth) == 96, "layout");
static_assert(offsetof(NNAippRawBlock, outputHeight) == 100, "layout");
static_assert(offsetof(NNAippRawBlock, meanHalf) == 120, "layout");
static_assert(offsetof(NNAippRawBlock, minHalf) == 128, "layout");
static_assert(offsetof(NNAippRawBlock, varReciHalf) == 136, "layout");

extern "C" {

NNX_EXPORT NNModelManager* NNModelManagerCreateWithConfig(const NNModelManagerConfig* config);
NNX_EXPORT NNErrorCode NNModelLoadFromFiles(const NNModelManager* manager, const NNModelFileDesc* files,
                                            uint32_t fileCount);
NNX_EXPORT NNTensorBuffer* NNTensorBufferCreateWithConfig(const NNModelManager* manager,
                                                          const NNTensorBufferDesc* desc);
NNX_EXPORT NNTensorBuffer* NNTImageBufferCreate(const NNModelManager* manager, int32_t batch, int32_t height,
                                                int32_t width, NNImageFormat format);
NNX_EXPORT void* NNTensorBufferGetData(const NNTensorBuffer* tensor);
NNX_EXPORT NNTensorAippPara* NNTensorAipp_create(const NNModelManager* manager, uint32_t batchCount);
NNX_EXPORT void* NNTensorAipp_getRawBuffer(NNTensorAippPara* para);
NNX_EXPORT NNErrorCode NNModelManager_runAippModel(const NNModelManager* manager, NNTensorBuffer** inputs,
                                                   uint32_t inputCount, NNTensorAippPara** paras,
                                                   uint32_t paraCount, NNTensorBuffer** outputs,
                                                   uint32_t outputCount, int32_t timeout,
                                                   const char* modelName);
NNX_EXPORT NNErrorCode NNModelRun(const NNModelManager* manager, const char* modelName,
                                  NNTensorBuffer** inputs, uint32_t inputCount, NNTensorBuffer** outputs,
                                  uint32_t outputCount, int32_t timeout);
NNX_EXPORT void NNTensorBufferDestroy(NNTensorBuffer* tensor);
NNX_EXPORT void NNTensorAipp_destroy(NNTensorAippPara* para);
NNX_EXPORT NNErrorCode NNModelUnload(const NNModelManager* manager);
NNX_EXPORT void NNModelManagerDestroy(NNModelManager* manager);

}  // extern "C"

#endif
