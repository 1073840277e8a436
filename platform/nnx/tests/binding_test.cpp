// Binding of the run's tensors to the model's inputs, dequantisation of 8- and 16-bit inputs,
// conversion of the float outputs by the output tensor's type, and the runtime's own report lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "NnxTestKit.h"

namespace {

using nnxtest::kImageValues;
using nnxtest::kMaskH;
using nnxtest::kMaskW;
using nnxtest::kNetH;
using nnxtest::kNetW;
using nnxtest::kStats;

// The mask values come last in the output of probe_all.onnx, after the image values and the
// statistics: 72 + 3 + 10 = 85.
constexpr uint32_t kMaskValues = kMaskW * kMaskH;

// Writes first, first + 1, first + 2 and so on. T must match the tensor's element type and `count`
// must not exceed its elements. For integer types the last value has to fit T, or the ramp wraps
// round and values repeat: the byte ramp below starts at 100 and ends at 171.
template <typename T>
void FillRamp(const nnxtest::TensorPtr& tensor, size_t count, T first) {
    T* data = nnxtest::DataOf<T>(tensor);
    for (size_t i = 0; i < count; ++i) {
        data[i] = static_cast<T>(first + static_cast<T>(i));
    }
}

// The probe model joins its inputs into one output in model order, so each input is found at the
// sum of the sizes before it: the image at 0, the statistics at kImageValues, the mask after both.
TEST(InputBinding, ThreeInputsByteTensorsAreDequantisedInModelOrder) {
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_all.onnx");
    ASSERT_NE(manager, nullptr);
    nnxtest::TensorPtr image = nnxtest::MakeTensor(manager.get(), 3, kNetW, kNetH, NN_TYPE_UINT8);
    nnxtest::TensorPtr stats = nnxtest::MakeTensor(manager.get(), kStats, 1, 1, NN_TYPE_UINT8);
    nnxtest::TensorPtr mask = nnxtest::MakeTensor(manager.get(), 1, kMaskW, kMaskH, NN_TYPE_UINT8);
    const uint32_t total = kImageValues + kStats + kMaskValues;
    nnxtest::TensorPtr output = nnxtest::MakeTensor(manager.get(), total, 1, 1, NN_TYPE_FLOAT32);
    ASSERT_TRUE(image && stats && mask && output);
    // No value occurs twice in the ramp, so swapped planes, rows or columns would show up as a
    // wrong value.
    FillRamp<uint8_t>(image, kImageValues, 100);  // planar R, G, B
    // Both ends of the byte range and 85, which is exactly a third of 255.
    const uint8_t statBytes[kStats] = {0, 85, 255};
    std::memcpy(nnxtest::DataOf<uint8_t>(stats), statBytes, sizeof(statBytes));
    // Only one byte is set; the others keep the zero that tensors are created with. The checks
    // expect 1 at index 3 and 0 elsewhere.
    nnxtest::DataOf<uint8_t>(mask)[3] = 255;

    NNTensorBuffer* inputs[] = {image.get(), stats.get(), mask.get()};
    NNTensorBuffer* outputs[] = {output.get()};
    ASSERT_EQ(NNModelRun(manager.get(), "probe", inputs, 3, outputs, 1, 0), NN_SUCCESS);

    const float* probe = nnxtest::DataOf<float>(output);
    for (uint32_t i = 0; i < kImageValues; ++i) {
        EXPECT_FLOAT_EQ(probe[i], static_cast<float>(100 + i) / 255) << i;
    }
    EXPECT_FLOAT_EQ(probe[kImageValues + 0], 0.0f);
    EXPECT_FLOAT_EQ(probe[kImageValues + 1], 1.0f / 3);
    EXPECT_FLOAT_EQ(probe[kImageValues + 2], 1.0f);
    for (uint32_t i = 0; i < kMaskValues; ++i) {
        EXPECT_FLOAT_EQ(probe[kImageValues + kStats + i], i == 3 ? 1.0f : 0.0f) << i;
    }
}

TEST(InputBinding, FloatAndWordTensorsWithoutParameterSet) {
    // The engine's one-input call passes a one-element array holding a null parameter set.
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_image_stats.onnx");
    ASSERT_NE(manager, nullptr);
    nnxtest::TensorPtr image = nnxtest::MakeTensor(manager.get(), 3, kNetW, kNetH, NN_TYPE_FLOAT32);
    nnxtest::TensorPtr stats = nnxtest::MakeTensor(manager.get(), kStats, 1, 1, NN_TYPE_UINT16);
    nnxtest::TensorPtr output =
        nnxtest::MakeTensor(manager.get(), kImageValues + kStats, 1, 1, NN_TYPE_FLOAT32);
    ASSERT_TRUE(image && stats && output);
    // Runs from -3.5 to 67.5, beyond 0 to 1 on both sides, so clamping or scaling of a float input
    // would be noticed. These values are exact in float, which is why they are compared with
    // EXPECT_EQ.
    FillRamp<float>(image, kImageValues, -3.5f);
    // 13107 is a fifth of 65535, hence the 0.2 expected below.
    const uint16_t words[kStats] = {0, 65535, 13107};
    std::memcpy(nnxtest::DataOf<uint16_t>(stats), words, sizeof(words));

    NNTensorBuffer* inputs[] = {image.get(), stats.get()};
    // One entry for two inputs: the array may be shorter than the input list, and its null entry
    // leaves the image to be read as a plain float tensor.
    NNTensorAippPara* noPara[] = {nullptr};
    NNTensorBuffer* outputs[] = {output.get()};
    ASSERT_EQ(NNModelManager_runAippModel(manager.get(), inputs, 2, noPara, 1, outputs, 1, 0, "probe"),
              NN_SUCCESS);

    const float* probe = nnxtest::DataOf<float>(output);
    for (uint32_t i = 0; i < kImageValues; ++i) {
        EXPECT_EQ(probe[i], -3.5f + static_cast<float>(i)) << i;
    }
    EXPECT_FLOAT_EQ(probe[kImageValues + 0], 0.0f);
    EXPECT_FLOAT_EQ(probe[kImageValues + 1], 1.0f);
    EXPECT_FLOAT_EQ(probe[kImageValues + 2], 0.2f);
}

// The single parameter set belongs to the first input, which is pre-processed from an image
// tensor. The statistics have no entry in `paras` and pass through as floats.
TEST(InputBinding, PreprocessedImageWithFurtherInputs) {
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_image_stats.onnx");
    ASSERT_NE(manager, nullptr);
    nnxtest::TensorPtr image(NNTImageBufferCreate(manager.get(), 1, kNetH, kNetW, NN_IMAGE_LUMA));
    nnxtest::TensorPtr stats = nnxtest::MakeTensor(manager.get(), kStats, 1, 1, NN_TYPE_FLOAT32);
    nnxtest::TensorPtr output =
        nnxtest::MakeTensor(manager.get(), kImageValues + kStats, 1, 1, NN_TYPE_FLOAT32);
    nnxtest::ParaPtr para(NNTensorAipp_create(manager.get(), 1));
    ASSERT_TRUE(image && stats && output && para);
    // Fills the luma plane, which is the whole image in this format. With the library's
    // normalisation 64 becomes 64 / 256 = 0.25, exact in float.
    std::memset(NNTensorBufferGetData(image.get()), 64, size_t{kNetW} * kNetH);
    nnxtest::FillLibraryBlock(*static_cast<NNAippRawBlock*>(NNTensorAipp_getRawBuffer(para.get())), false,
                              kNetW, kNetH, kNetW, kNetH);
    // The statistics are 7, 8 and 9; the last one is looked up at the very end of the output.
    FillRamp<float>(stats, kStats, 7.0f);

    NNTensorBuffer* inputs[] = {image.get(), stats.get()};
    NNTensorAippPara* paras[] = {para.get()};
    NNTensorBuffer* outputs[] = {output.get()};
    ASSERT_EQ(NNModelManager_runAippModel(manager.get(), inputs, 2, paras, 1, outputs, 1, 0, "probe"),
              NN_SUCCESS);

    const float* probe = nnxtest::DataOf<float>(output);
    for (uint32_t i = 0; i < kImageValues; ++i) {
        EXPECT_EQ(probe[i], 0.25f) << i;
    }
    EXPECT_EQ(probe[kImageValues + 2], 9.0f);
}

// One loaded model runs with two image sizes in turn. The output stays at three values, one mean
// per channel, so the same output tensor serves both runs.
TEST(InputBinding, OpenModelSizeFollowsEachRunsTensor) {
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_open_size.onnx");
    ASSERT_NE(manager, nullptr);
    nnxtest::TensorPtr output = nnxtest::MakeTensor(manager.get(), 3, 1, 1, NN_TYPE_FLOAT32);
    ASSERT_NE(output, nullptr);
    // Width, then height. Both planes have an even number of pixels (24 and 18), so the two
    // alternating values occur equally often.
    const uint32_t sizes[][2] = {{6, 4}, {9, 2}};
    for (const auto& size : sizes) {
        nnxtest::TensorPtr image = nnxtest::MakeTensor(manager.get(), 3, size[0], size[1], NN_TYPE_FLOAT32);
        ASSERT_NE(image, nullptr);
        const uint32_t plane = size[0] * size[1];
        float* data = nnxtest::DataOf<float>(image);
        for (uint32_t c = 0; c < 3; ++c) {
            for (uint32_t i = 0; i < plane; ++i) {
                // Channel c alternates between (c + 1) and 3 x (c + 1), whose mean is 2 x (c + 1):
                // for the last channel 3 and 9 give 6.
                data[c * plane + i] = static_cast<float>(c + 1) * (i % 2 == 0 ? 1.0f : 3.0f);
            }
        }
        NNTensorBuffer* inputs[] = {image.get()};
        NNTensorBuffer* outputs[] = {output.get()};
        ASSERT_EQ(NNModelRun(manager.get(), "probe", inputs, 1, outputs, 1, 0), NN_SUCCESS);
        for (uint32_t c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(nnxtest::DataOf<float>(output)[c], static_cast<float>(c + 1) * 2.0f) << size[0];
        }
    }
}

// Output conversion: the probe returns its float image input, so each input value reaches the
// output conversion unchanged.
struct OutputCase {
    // Serves as the input and also as the expected value for a float output, which must come back
    // unclamped.
    float modelValue;
    uint8_t asByte;
    uint16_t asWord;
};

// The rows cover values below, inside and above 0 to 1, both sides of the first rounding step,
// exact halves, infinity and NaN.
const OutputCase kOutputCases[] = {
    {-0.5f, 0, 0},
    {0.0f, 0, 0},
    {0.0019f, 0, 125},   // 0.48 and 124.5 (rounded up)
    {0.002f, 1, 131},    // 0.51 and 131.07
    {0.25f, 64, 16384},  // 63.75 and 16383.75
    {0.5f, 128, 32768},  // halves round up: 127.5 and 32767.5
    {1.0f, 255, 65535},
    {1.7f, 255, 65535},
    {std::numeric_limits<float>::infinity(), 255, 65535},
    {std::numeric_limits<float>::quiet_NaN(), 0, 0},
};
constexpr size_t kOutputCaseCount = sizeof(kOutputCases) / sizeof(kOutputCases[0]);

TEST(OutputConversion, ByOutputTensorType) {
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_image.onnx");
    ASSERT_NE(manager, nullptr);
    nnxtest::TensorPtr image = nnxtest::MakeTensor(manager.get(), 3, kNetW, kNetH, NN_TYPE_FLOAT32);
    ASSERT_NE(image, nullptr);
    for (size_t i = 0; i < kImageValues; ++i) {
        // The 72 image values go through the ten cases seven times, and the first two cases once
        // more. The checks below use the same remainder to find the case of a value.
        nnxtest::DataOf<float>(image)[i] = kOutputCases[i % kOutputCaseCount].modelValue;
    }
    // Model and input stay the same and only the output tensor's type changes, so a difference
    // between the rounds comes from the output conversion.
    for (uint32_t type : {NN_TYPE_FLOAT32, NN_TYPE_UINT8, NN_TYPE_UINT16}) {
        SCOPED_TRACE(type);
        nnxtest::TensorPtr output = nnxtest::MakeTensor(manager.get(), kImageValues, 1, 1, type);
        ASSERT_NE(output, nullptr);
        NNTensorBuffer* inputs[] = {image.get()};
        NNTensorBuffer* outputs[] = {output.get()};
        ASSERT_EQ(NNModelRun(manager.get(), "probe", inputs, 1, outputs, 1, 0), NN_SUCCESS);
        for (size_t i = 0; i < kImageValues; ++i) {
            const OutputCase& c = kOutputCases[i % kOutputCaseCount];
            if (type == NN_TYPE_UINT8) {
                EXPECT_EQ(nnxtest::DataOf<uint8_t>(output)[i], c.asByte) << c.modelValue;
            } else if (type == NN_TYPE_UINT16) {
                EXPECT_EQ(nnxtest::DataOf<uint16_t>(output)[i], c.asWord) << c.modelValue;
            } else if (std::isnan(c.modelValue)) {
                // NaN does not compare equal even to itself, so it needs its own check. Infinity
                // does compare equal and is handled by the branch below.
                EXPECT_TRUE(std::isnan(nnxtest::DataOf<float>(output)[i]));
            } else {
                EXPECT_EQ(nnxtest::DataOf<float>(output)[i], c.modelValue);
            }
        }
    }
}

// The second level is lower than the first, so bytes kept from the first run, or results added to
// them, would fail.
TEST(OutputConversion, EveryRunOverwritesTheOutput) {
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_image.onnx");
    ASSERT_NE(manager, nullptr);
    nnxtest::TensorPtr image = nnxtest::MakeTensor(manager.get(), 3, kNetW, kNetH, NN_TYPE_UINT8);
    nnxtest::TensorPtr output = nnxtest::MakeTensor(manager.get(), kImageValues, 1, 1, NN_TYPE_UINT8);
    ASSERT_TRUE(image && output);
    NNTensorBuffer* inputs[] = {image.get()};
    NNTensorBuffer* outputs[] = {output.get()};
    for (uint8_t level : {uint8_t{200}, uint8_t{3}}) {
        // A byte survives the way through float: 200 becomes 200 / 255 = 0.784, and times 255,
        // rounded, it is 200 again. The first and last values stand for the whole output.
        std::memset(NNTensorBufferGetData(image.get()), level, kImageValues);
        ASSERT_EQ(NNModelRun(manager.get(), "probe", inputs, 1, outputs, 1, 0), NN_SUCCESS);
        EXPECT_EQ(nnxtest::DataOf<uint8_t>(output)[0], level);
        EXPECT_EQ(nnxtest::DataOf<uint8_t>(output)[kImageValues - 1], level);
    }
}

TEST(RuntimeReport, ManagerAndModelLinesNameWhatTheyWereGiven) {
    // The empty braces zero every field that is not set below.
    NNModelManagerConfig config{};
    config.deviceKind = 1;
    config.deviceVariant = 1;
    // The four characters must reappear as text in the manager's report line.
    config.deviceFamily = NnxFourCc('V', 'E', 'X', 'A');
    ::testing::internal::CaptureStderr();
    // Created after the capture has started, because creating the manager is what writes the first
    // expected line.
    nnxtest::ManagerPtr manager(NNModelManagerCreateWithConfig(&config));
    // Kept in a named string, as the descriptor is built from its character pointer and the load
    // needs that memory to be still there.
    const std::string path = nnxtest::ModelPath("probe_all.onnx");
    const NNModelFileDesc desc = nnxtest::OnnxFileDesc("probe", path.c_str());
    const NNErrorCode loaded = NNModelLoadFromFiles(manager.get(), &desc, 1);
    // Ends the capture before the first assertion that can leave the test, so that stderr is
    // restored in any case.
    const std::string lines = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded, NN_SUCCESS);
    EXPECT_NE(lines.find("nnx: NNModelManagerCreateWithConfig: manager"), std::string::npos) << lines;
    EXPECT_NE(lines.find("device kind 1, variant 1, family 'VEXA'"), std::string::npos) << lines;
    // Dimensions are listed in the order [N, C, H, W], so the network's height 4 comes before its
    // width 6.
    EXPECT_NE(lines.find("image[1,3,4,6] statistics[1,3,1,1] face[1,1,2,5]; outputs probe[1,85]"),
              std::string::npos)
        << lines;
}

// Uses one manager throughout: after the unload it must accept a different file under a different
// model name.
TEST(RuntimeReport, UnloadReleasesTheModelForAnother) {
    nnxtest::ManagerPtr manager = nnxtest::LoadProbe("probe_image.onnx");
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(NNModelUnload(manager.get()), NN_SUCCESS);
    const std::string path = nnxtest::ModelPath("probe_open_size.onnx");
    const NNModelFileDesc desc = nnxtest::OnnxFileDesc("second", path.c_str());
    EXPECT_EQ(NNModelLoadFromFiles(manager.get(), &desc, 1), NN_SUCCESS);
}

}  // namespace
