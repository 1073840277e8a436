// Compile-time proof that the library's view of the runtime (src/nnrt/NNRuntimeTypes.h) and the
// host runtime's own declarations (nnx/NnxRuntime.h) agree: record sizes, the offset and size of
// every field the library names, the enumerator and code values, and the thirteen call
// signatures. Both headers declare the same global names, so each is read into a namespace of its
// own; the standard headers they include are read first, at global scope.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace lib {
#include "nnrt/NNRuntimeTypes.h"
}  // namespace lib

namespace host {
#include "nnx/NnxRuntime.h"
}  // namespace host

namespace {

// The library's type, spelt with the host's records: lib::X becomes host::X through pointers,
// const and function types, so that a call signature can be compared as a whole.
template <typename T>
struct AsHost {
    using type = T;
};
template <typename T>
struct AsHost<T*> {
    using type = typename AsHost<T>::type*;
};
template <typename T>
struct AsHost<const T> {
    using type = const typename AsHost<T>::type;
};
template <typename R, typename... Args>
struct AsHost<R(Args...)> {
    using type = typename AsHost<R>::type(typename AsHost<Args>::type...);
};
#define KORVEL_SAME_RECORD(name) \
    template <>                  \
    struct AsHost<lib::name> {   \
        using type = host::name; \
    }
KORVEL_SAME_RECORD(NNModelManager);
KORVEL_SAME_RECORD(NNTensorBuffer);
KORVEL_SAME_RECORD(NNTensorAippPara);
KORVEL_SAME_RECORD(NNErrorCode);
KORVEL_SAME_RECORD(NNImageFormat);
KORVEL_SAME_RECORD(NNModelManagerConfig);
KORVEL_SAME_RECORD(NNModelFileDesc);
KORVEL_SAME_RECORD(NNTensorBufferDesc);
#undef KORVEL_SAME_RECORD

#define KORVEL_SAME_CALL(name)                                                            \
    static_assert(std::is_same<AsHost<lib::name##Fn>::type, decltype(host::name)>::value, \
                  #name ": the library calls it with another signature than the runtime's")
KORVEL_SAME_CALL(NNModelManagerCreateWithConfig);
KORVEL_SAME_CALL(NNModelLoadFromFiles);
KORVEL_SAME_CALL(NNTensorBufferCreateWithConfig);
KORVEL_SAME_CALL(NNTImageBufferCreate);
KORVEL_SAME_CALL(NNTensorBufferGetData);
KORVEL_SAME_CALL(NNTensorAipp_create);
KORVEL_SAME_CALL(NNTensorAipp_getRawBuffer);
KORVEL_SAME_CALL(NNModelManager_runAippModel);
KORVEL_SAME_CALL(NNModelRun);
KORVEL_SAME_CALL(NNTensorBufferDestroy);
KORVEL_SAME_CALL(NNTensorAipp_destroy);
KORVEL_SAME_CALL(NNModelUnload);
KORVEL_SAME_CALL(NNModelManagerDestroy);
#undef KORVEL_SAME_CALL

// Enumerations: the same underlying type and the values the library passes or tests for.
static_assert(std::is_same<std::underlying_type<lib::NNErrorCode>::type,
                           std::underlying_type<host::NNErrorCode>::type>::value,
              "NNErrorCode width");
static_assert(std::is_same<std::underlying_type<lib::NNImageFormat>::type,
                           std::underlying_type<host::NNImageFormat>::type>::value,
              "NNImageFormat width");
static_assert(static_cast<int32_t>(lib::NN_ERROR_NONE) == static_cast<int32_t>(host::NN_SUCCESS),
              "success code");
static_assert(static_cast<int32_t>(lib::NN_IMAGE_LUMA) == static_cast<int32_t>(host::NN_IMAGE_LUMA), "luma");
static_assert(static_cast<int32_t>(lib::NN_IMAGE_YUV422_SEMIPLANAR) ==
                  static_cast<int32_t>(host::NN_IMAGE_YUV422_SEMIPLANAR),
              "YUV 4:2:2 semi-planar");
static_assert(lib::NN_TENSOR_TYPE_FLOAT == host::NN_TYPE_FLOAT32, "float tensor code");
static_assert(lib::NN_TENSOR_TYPE_UINT8 == host::NN_TYPE_UINT8, "uint8 tensor code");
static_assert(lib::NN_TENSOR_TYPE_UINT16 == host::NN_TYPE_UINT16, "uint16 tensor code");
static_assert(lib::NNFourCc('O', 'N', 'N', 'X') == host::NN_FILE_FORMAT_ONNX, "file format code");
static_assert(lib::NNFourCc('A', 'B', 'C', 'D') == host::NnxFourCc('A', 'B', 'C', 'D'),
              "four-character order");

// One field: the same offset and the same type in both records. Where a library field covers
// several of the runtime's, it is checked to span exactly their bytes.
#define KORVEL_SAME_FIELD(record, libField, hostField)                                                     \
    static_assert(offsetof(lib::record, libField) == offsetof(host::record, hostField),                    \
                  #record "." #libField " offset");                                                        \
    static_assert(std::is_same<decltype(lib::record::libField), decltype(host::record::hostField)>::value, \
                  #record "." #libField " type")

static_assert(sizeof(lib::NNModelManagerConfig) == sizeof(host::NNModelManagerConfig), "manager config size");
KORVEL_SAME_FIELD(NNModelManagerConfig, backendKind, deviceKind);
KORVEL_SAME_FIELD(NNModelManagerConfig, backendVariant, deviceVariant);
KORVEL_SAME_FIELD(NNModelManagerConfig, backendTag, deviceFamily);
KORVEL_SAME_FIELD(NNModelManagerConfig, option44, option44);
KORVEL_SAME_FIELD(NNModelManagerConfig, backendQueue, queuePriority);
KORVEL_SAME_FIELD(NNModelManagerConfig, useFloat16, float16Precision);
static_assert(offsetof(lib::NNModelManagerConfig, extension0) ==
                  offsetof(host::NNModelManagerConfig, extension),
              "extension0 offset");
static_assert(offsetof(lib::NNModelManagerConfig, extension1) ==
                  offsetof(host::NNModelManagerConfig, extension) + sizeof(uint64_t),
              "extension1 offset");
static_assert(sizeof(lib::NNModelManagerConfig::extension0) + sizeof(lib::NNModelManagerConfig::extension1) ==
                  sizeof(host::NNModelManagerConfig::extension),
              "extension size");

static_assert(sizeof(lib::NNModelFileDesc) == sizeof(host::NNModelFileDesc), "model file size");
KORVEL_SAME_FIELD(NNModelFileDesc, modelName, modelName);
KORVEL_SAME_FIELD(NNModelFileDesc, modelPath, modelPath);
KORVEL_SAME_FIELD(NNModelFileDesc, fileFormat, fileFormat);
KORVEL_SAME_FIELD(NNModelFileDesc, formatLevel, formatLevel);
KORVEL_SAME_FIELD(NNModelFileDesc, option32, option32);
KORVEL_SAME_FIELD(NNModelFileDesc, option36, option36);
KORVEL_SAME_FIELD(NNModelFileDesc, option37, option37);

static_assert(sizeof(lib::NNTensorBufferDesc) == sizeof(host::NNTensorBufferDesc), "tensor desc size");
// extent[0..3] is batch, channels, width, height.
static_assert(offsetof(lib::NNTensorBufferDesc, extent) == offsetof(host::NNTensorBufferDesc, batch),
              "extent");
static_assert(sizeof(lib::NNTensorBufferDesc::extent) == offsetof(host::NNTensorBufferDesc, height) +
                                                             sizeof(uint32_t) -
                                                             offsetof(host::NNTensorBufferDesc, batch),
              "extent spans batch to height");
static_assert(offsetof(host::NNTensorBufferDesc, channels) == sizeof(uint32_t) &&
                  offsetof(host::NNTensorBufferDesc, width) == 2 * sizeof(uint32_t),
              "extent order");
KORVEL_SAME_FIELD(NNTensorBufferDesc, dataType, dataType);
KORVEL_SAME_FIELD(NNTensorBufferDesc, cacheable, memoryFlag);

// The pre-processing block: the library writes its first 144 bytes as a common part and batch 0;
// the runtime declares the whole block flat.
static_assert(sizeof(lib::NNAippRawBlock) <= sizeof(host::NNAippRawBlock),
              "the library writes inside the block");
#define KORVEL_SAME_AIPP_FIELD(part, partOffset, libField, hostField)                                        \
    static_assert((partOffset) + offsetof(lib::part, libField) == offsetof(host::NNAippRawBlock, hostField), \
                  #part "." #libField " offset");                                                            \
    static_assert(                                                                                           \
        std::is_same<decltype(lib::part::libField), decltype(host::NNAippRawBlock::hostField)>::value,       \
        #part "." #libField " type")
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, inputFormat, inputFormat);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, colourConversionOn, colourConvert);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, batchCount, batchCount);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, srcImageW, srcWidth);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, srcImageH, srcHeight);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, yuvToRgb, yuvToRgb);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, outputBias, reserved40);
KORVEL_SAME_AIPP_FIELD(NNAippCommonPara, lib::NN_AIPP_COMMON_OFFSET, chromaCentre, chromaCentre);
KORVEL_SAME_AIPP_FIELD(NNAippBatchPara, lib::NN_AIPP_BATCH0_OFFSET, scaleOn, resizeOn);
KORVEL_SAME_AIPP_FIELD(NNAippBatchPara, lib::NN_AIPP_BATCH0_OFFSET, inputW, cropWidth);
KORVEL_SAME_AIPP_FIELD(NNAippBatchPara, lib::NN_AIPP_BATCH0_OFFSET, inputH, cropHeight);
KORVEL_SAME_AIPP_FIELD(NNAippBatchPara, lib::NN_AIPP_BATCH0_OFFSET, outputW, outputWidth);
KORVEL_SAME_AIPP_FIELD(NNAippBatchPara, lib::NN_AIPP_BATCH0_OFFSET, outputH, outputHeight);
KORVEL_SAME_AIPP_FIELD(NNAippBatchPara, lib::NN_AIPP_BATCH0_OFFSET, valueScaleHalf, varReciHalf);
#undef KORVEL_SAME_AIPP_FIELD
// The library's eight offsets are the runtime's four means and four minima.
static_assert(lib::NN_AIPP_BATCH0_OFFSET + offsetof(lib::NNAippBatchPara, valueOffsetHalf) ==
                  offsetof(host::NNAippRawBlock, meanHalf),
              "valueOffsetHalf offset");
static_assert(sizeof(lib::NNAippBatchPara::valueOffsetHalf) ==
                      sizeof(host::NNAippRawBlock::meanHalf) + sizeof(host::NNAippRawBlock::minHalf) &&
                  offsetof(host::NNAippRawBlock, minHalf) ==
                      offsetof(host::NNAippRawBlock, meanHalf) + sizeof(host::NNAippRawBlock::meanHalf),
              "valueOffsetHalf spans the means and the minima");
#undef KORVEL_SAME_FIELD

}  // namespace
