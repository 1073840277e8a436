// Every misuse the runtime can see returns null or a non-zero code with one stderr line naming the
// function, leaves the output tensor untouched and leaves a loaded model usable.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "NnxTestKit.h"

namespace {

using nnxtest::kNetH;
using nnxtest::kNetW;
using nnxtest::kStats;

constexpr int kNull = -1;  // the call returned a null pointer
constexpr uint32_t kProbeValues = 3 * kNetW * kNetH + kStats;
constexpr float kUntouched = 0.125f;

struct RunArgs {
    const NNModelManager* manager;
    std::vector<NNTensorBuffer*> inputs;
    bool nullInputs = false;
    std::vector<NNTensorAippPara*> paras;
    bool nullParas = false;
    std::vector<NNTensorBuffer*> outputs;
    const char* name = "probe";
    bool plainRun = false;  // NNModelRun instead of the pre-processing run
};

// A manager with the two-input probe (image [1,3,4,6], statistics [1,3]) and tensors that make a
// good pre-processing run; each case breaks one thing.
struct Env {
    nnxtest::ManagerPtr manager;
    nnxtest::TensorPtr image;       // YUV 4:2:2 image tensor, 6 x 4
    nnxtest::TensorPtr lumaImage;   // luma image tensor, 6 x 4
    nnxtest::TensorPtr plainImage;  // float (1, 3, 6, 4)
    nnxtest::TensorPtr stats;       // float (1, 3, 1, 1)
    nnxtest::TensorPtr output;      // float (1, 75, 1, 1)
    nnxtest::ParaPtr para;

    void SetUp()
    {
        manager = nnxtest::LoadProbe("probe_image_stats.onnx");
        ASSERT_NE(manager, nullptr);
        image.reset(NNTImageBufferCreate(manager.get(), 1, kNetH, kNetW, NN_IMAGE_YUV422_SEMIPLANAR));
        lumaImage.reset(NNTImageBufferCreate(manager.get(), 1, kNetH, kNetW, NN_IMAGE_LUMA));
        plainImage = nnxtest::MakeTensor(manager.get(), 3, kNetW, kNetH, NN_TYPE_FLOAT32);
        stats = nnxtest::MakeTensor(manager.get(), kStats, 1, 1, NN_TYPE_FLOAT32);
        output = nnxtest::MakeTensor(manager.get(), kProbeValues, 1, 1, NN_TYPE_FLOAT32);
        para.reset(NNTensorAipp_create(manager.get(), 1));
        ASSERT_TRUE(image && lumaImage && plainImage && stats && output && para);
        nnxtest::FillLibraryBlock(Block(), true, kNetW, kNetH, kNetW, kNetH);
        MarkOutput();
    }

    NNAippRawBlock& Block() { return *static_cast<NNAippRawBlock*>(NNTensorAipp_getRawBuffer(para.get())); }

    void MarkOutput()
    {
        for (uint32_t i = 0; i < kProbeValues; ++i) {
            nnxtest::DataOf<float>(output)[i] = kUntouched;
        }
    }

    bool OutputUntouched() const
    {
        for (uint32_t i = 0; i < kProbeValues; ++i) {
            if (nnxtest::DataOf<float>(output)[i] != kUntouched) {
                return false;
            }
        }
        return true;
    }

    RunArgs Args() const { return RunArgs{manager.get(), {image.get(), stats.get()}, false, {para.get()}, false, {output.get()}}; }

    int Run(RunArgs a) const
    {
        NNTensorBuffer** inputs = a.nullInputs ? nullptr : a.inputs.data();
        const auto inputCount = static_cast<uint32_t>(a.inputs.size());
        const auto outputCount = static_cast<uint32_t>(a.outputs.size());
        if (a.plainRun) {
            return NNModelRun(a.manager, a.name, inputs, inputCount, a.outputs.data(), outputCount, 0);
        }
        return NNModelManager_runAippModel(a.manager, inputs, inputCount, a.nullParas ? nullptr : a.paras.data(),
                                           static_cast<uint32_t>(a.paras.size()), a.outputs.data(), outputCount, 0,
                                           a.name);
    }

    int WithBlock(const std::function<void(NNAippRawBlock&)>& change)
    {
        change(Block());
        return Run(Args());
    }

    int Load(const NNModelManager* target, const NNModelFileDesc* desc, uint32_t count) const
    {
        return NNModelLoadFromFiles(target, desc, count);
    }

    int LoadFile(const std::string& path) const
    {
        nnxtest::ManagerPtr fresh = nnxtest::MakeManager();
        const NNModelFileDesc desc = nnxtest::OnnxFileDesc("probe", path.c_str());
        return NNModelLoadFromFiles(fresh.get(), &desc, 1);
    }

    static std::string WriteTempFile(const char* name, const std::string& bytes)
    {
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static int Pointer(const void* result) { return result == nullptr ? kNull : 0; }

    static int MakeTensorWith(const NNModelManager* target, const std::function<void(NNTensorBufferDesc&)>& change)
    {
        NNTensorBufferDesc desc{};
        desc.batch = 1;
        desc.channels = 3;
        desc.width = 4;
        desc.height = 4;
        desc.dataType = NN_TYPE_UINT8;
        change(desc);
        nnxtest::TensorPtr tensor(NNTensorBufferCreateWithConfig(target, &desc));
        return Pointer(tensor.get());
    }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct MisuseCase {
    const char* name;
    const char* function;  // named in the stderr line
    int expected;          // NNErrorCode, or kNull
    bool modelStaysUsable;
    std::function<int(Env&)> call;
};

void PrintTo(const MisuseCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr const char* kRun = "NNModelManager_runAippModel";
constexpr const char* kLoad = "NNModelLoadFromFiles";
constexpr const char* kTensor = "NNTensorBufferCreateWithConfig";
constexpr const char* kImage = "NNTImageBufferCreate";

const MisuseCase kMisuseCases[] = {
    // Runs: handles, counts and names.
    {"RunNullManager", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.manager = nullptr; return e.Run(a); }},
    {"RunOtherModelName", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.name = "other"; return e.Run(a); }},
    {"RunNullModelName", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.name = nullptr; return e.Run(a); }},
    {"RunFewerInputsThanModel", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.inputs.pop_back(); return e.Run(a); }},
    {"RunNullInputArray", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.nullInputs = true; return e.Run(a); }},
    {"RunNullInput", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.inputs[1] = nullptr; return e.Run(a); }},
    {"RunTwoOutputs", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.outputs.push_back(e.output.get()); return e.Run(a); }},
    {"RunNullOutput", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.outputs[0] = nullptr; return e.Run(a); }},
    {"RunTwoParameterSets", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.paras.push_back(e.para.get()); return e.Run(a); }},
    {"RunNullParameterArray", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { RunArgs a = e.Args(); a.nullParas = true; return e.Run(a); }},
    {"PlainRunThreeInputs", "NNModelRun", NN_INVALID_ARGUMENT, true,
     [](Env& e) { RunArgs a = e.Args(); a.plainRun = true; a.inputs = {e.plainImage.get(), e.stats.get(), e.stats.get()}; return e.Run(a); }},
    // Runs: shapes and kinds of tensors.
    {"RunOutputTooSmall", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { nnxtest::TensorPtr small = nnxtest::MakeTensor(e.manager.get(), kProbeValues - 1, 1, 1, NN_TYPE_FLOAT32);
                  RunArgs a = e.Args(); a.outputs[0] = small.get(); return e.Run(a); }},
    {"RunOutputIsImageTensor", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { RunArgs a = e.Args(); a.outputs[0] = e.lumaImage.get(); return e.Run(a); }},
    {"RunStatisticsOfOtherLength", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { nnxtest::TensorPtr four = nnxtest::MakeTensor(e.manager.get(), 4, 1, 1, NN_TYPE_FLOAT32);
                  RunArgs a = e.Args(); a.inputs[1] = four.get(); return e.Run(a); }},
    {"RunStatisticsWithSpatialExtent", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { nnxtest::TensorPtr wide = nnxtest::MakeTensor(e.manager.get(), kStats, 2, 1, NN_TYPE_FLOAT32);
                  RunArgs a = e.Args(); a.inputs[1] = wide.get(); return e.Run(a); }},
    {"RunPlainImageOfOtherSize", "NNModelRun", NN_SHAPE_MISMATCH, true,
     [](Env& e) { nnxtest::TensorPtr other = nnxtest::MakeTensor(e.manager.get(), 3, kNetH, kNetW, NN_TYPE_FLOAT32);
                  RunArgs a = e.Args(); a.plainRun = true; a.inputs[0] = other.get(); return e.Run(a); }},
    {"RunImageTensorWithoutParameterSet", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { RunArgs a = e.Args(); a.paras[0] = nullptr; return e.Run(a); }},
    {"PlainRunOfImageTensor", "NNModelRun", NN_SHAPE_MISMATCH, true, [](Env& e) { RunArgs a = e.Args(); a.plainRun = true; return e.Run(a); }},
    {"RunParameterSetOnPlainTensor", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { RunArgs a = e.Args(); a.inputs[0] = e.plainImage.get(); return e.Run(a); }},
    // Runs: the raw block.
    {"BlockUnknownInputFormat", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.inputFormat = 9; }); }},
    {"BlockBatchCountTwo", kRun, NN_INVALID_ARGUMENT, true, [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.batchCount = 2; }); }},
    {"BlockTwoChannelOnLumaImage", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { RunArgs a = e.Args(); a.inputs[0] = e.lumaImage.get(); return e.Run(a); }},
    {"BlockSourceLargerThanImage", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.srcWidth = b.cropWidth = kNetW + 2; }); }},
    {"BlockRegionOutsideSource", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.cropHeight = kNetH + 1; }); }},
    {"BlockEmptyRegion", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.cropWidth = 0; }); }},
    {"BlockOutputMissesModel", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.outputWidth = kNetW - 1; }); }},
    {"BlockZeroOutputHeight", kRun, NN_SHAPE_MISMATCH, true, [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.outputHeight = 0; }); }},
    {"BlockHugeOutput", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { return e.WithBlock([](NNAippRawBlock& b) { b.outputWidth = b.outputHeight = 1 << 30; }); }},
    {"BlockOddWidthTwoChannel", kRun, NN_SHAPE_MISMATCH, true,
     [](Env& e) { nnxtest::TensorPtr odd(NNTImageBufferCreate(e.manager.get(), 1, kNetH, 7, NN_IMAGE_YUV422_SEMIPLANAR));
                  e.Block().srcWidth = e.Block().cropWidth = 7;
                  RunArgs a = e.Args(); a.inputs[0] = odd.get(); return e.Run(a); }},
    // Runs: state.
    {"RunBeforeLoad", kRun, NN_WRONG_STATE, true,
     [](Env& e) { nnxtest::ManagerPtr empty = nnxtest::MakeManager(); RunArgs a = e.Args(); a.manager = empty.get(); return e.Run(a); }},
    {"RunAfterUnload", kRun, NN_WRONG_STATE, false, [](Env& e) { NNModelUnload(e.manager.get()); return e.Run(e.Args()); }},
    // Loading.
    {"LoadNullManager", kLoad, NN_INVALID_ARGUMENT, true,
     [](Env& e) { const NNModelFileDesc d = nnxtest::OnnxFileDesc("x", "x"); return e.Load(nullptr, &d, 1); }},
    {"LoadNullDescription", kLoad, NN_INVALID_ARGUMENT, true, [](Env& e) { return e.Load(nnxtest::MakeManager().get(), nullptr, 1); }},
    {"LoadTwoFiles", kLoad, NN_INVALID_ARGUMENT, true,
     [](Env& e) { nnxtest::ManagerPtr m = nnxtest::MakeManager(); const std::string p = nnxtest::ModelPath("probe_image.onnx");
                  const NNModelFileDesc d[2] = {nnxtest::OnnxFileDesc("a", p.c_str()), nnxtest::OnnxFileDesc("b", p.c_str())};
                  return e.Load(m.get(), d, 2); }},
    {"LoadUnknownFileFormat", kLoad, NN_INVALID_ARGUMENT, true,
     [](Env& e) { nnxtest::ManagerPtr m = nnxtest::MakeManager(); const std::string p = nnxtest::ModelPath("probe_image.onnx");
                  NNModelFileDesc d = nnxtest::OnnxFileDesc("probe", p.c_str()); d.fileFormat = NnxFourCc('O', 'N', 'N', 'Y');
                  return e.Load(m.get(), &d, 1); }},
    {"LoadWithoutPath", kLoad, NN_INVALID_ARGUMENT, true,
     [](Env& e) { nnxtest::ManagerPtr m = nnxtest::MakeManager(); const NNModelFileDesc d = nnxtest::OnnxFileDesc("probe", nullptr);
                  return e.Load(m.get(), &d, 1); }},
    {"LoadMissingFile", kLoad, NN_MODEL_ERROR, true, [](Env& e) { return e.LoadFile(nnxtest::ModelPath("absent.onnx")); }},
    {"LoadGarbageFile", kLoad, NN_MODEL_ERROR, true,
     [](Env& e) { return e.LoadFile(Env::WriteTempFile("nnx_garbage.onnx", std::string(300, '\xff'))); }},
    {"LoadTruncatedModel", kLoad, NN_MODEL_ERROR, true,
     [](Env& e) { const std::string whole = ReadAll(nnxtest::ModelPath("probe_all.onnx"));
                  return e.LoadFile(Env::WriteTempFile("nnx_truncated.onnx", whole.substr(0, whole.size() / 2))); }},
    {"LoadIntegerInputModel", kLoad, NN_MODEL_ERROR, true, [](Env& e) { return e.LoadFile(nnxtest::ModelPath("integer_input.onnx")); }},
    {"LoadModelWithUnusedInput", kLoad, NN_MODEL_ERROR, true, [](Env& e) { return e.LoadFile(nnxtest::ModelPath("unused_input.onnx")); }},
    {"LoadSecondModelOnManager", kLoad, NN_WRONG_STATE, true,
     [](Env& e) { const std::string p = nnxtest::ModelPath("probe_image.onnx"); const NNModelFileDesc d = nnxtest::OnnxFileDesc("b", p.c_str());
                  return e.Load(e.manager.get(), &d, 1); }},
    // Creation of managers, tensors and parameter sets.
    {"ManagerWithoutConfig", "NNModelManagerCreateWithConfig", kNull, true,
     [](Env&) { nnxtest::ManagerPtr m(NNModelManagerCreateWithConfig(nullptr)); return Env::Pointer(m.get()); }},
    {"TensorWithoutManager", kTensor, kNull, true, [](Env&) { return Env::MakeTensorWith(nullptr, [](NNTensorBufferDesc&) {}); }},
    {"TensorWithoutDescription", kTensor, kNull, true,
     [](Env& e) { return Env::Pointer(nnxtest::TensorPtr(NNTensorBufferCreateWithConfig(e.manager.get(), nullptr)).get()); }},
    {"TensorUnknownType", kTensor, kNull, true, [](Env& e) { return Env::MakeTensorWith(e.manager.get(), [](NNTensorBufferDesc& d) { d.dataType = 3; }); }},
    {"TensorUnknownMemoryFlag", kTensor, kNull, true,
     [](Env& e) { return Env::MakeTensorWith(e.manager.get(), [](NNTensorBufferDesc& d) { d.memoryFlag = 2; }); }},
    {"TensorEmptyExtent", kTensor, kNull, true, [](Env& e) { return Env::MakeTensorWith(e.manager.get(), [](NNTensorBufferDesc& d) { d.height = 0; }); }},
    {"TensorTooLarge", kTensor, kNull, true,
     [](Env& e) { return Env::MakeTensorWith(e.manager.get(), [](NNTensorBufferDesc& d) { d.batch = d.channels = d.width = d.height = 0xFFFFFFFFu; }); }},
    {"ImageUnknownFormat", kImage, kNull, true,
     [](Env& e) { return Env::Pointer(nnxtest::TensorPtr(NNTImageBufferCreate(e.manager.get(), 1, 4, 4, static_cast<NNImageFormat>(3))).get()); }},
    {"ImageBatchTwo", kImage, kNull, true,
     [](Env& e) { return Env::Pointer(nnxtest::TensorPtr(NNTImageBufferCreate(e.manager.get(), 2, 4, 4, NN_IMAGE_LUMA)).get()); }},
    {"ImageNegativeWidth", kImage, kNull, true,
     [](Env& e) { return Env::Pointer(nnxtest::TensorPtr(NNTImageBufferCreate(e.manager.get(), 1, 4, -4, NN_IMAGE_LUMA)).get()); }},
    {"ImageWithoutManager", kImage, kNull, true,
     [](Env&) { return Env::Pointer(nnxtest::TensorPtr(NNTImageBufferCreate(nullptr, 1, 4, 4, NN_IMAGE_LUMA)).get()); }},
    {"ParameterSetBatchTwo", "NNTensorAipp_create", kNull, true,
     [](Env& e) { return Env::Pointer(nnxtest::ParaPtr(NNTensorAipp_create(e.manager.get(), 2)).get()); }},
    {"ParameterSetWithoutManager", "NNTensorAipp_create", kNull, true,
     [](Env&) { return Env::Pointer(nnxtest::ParaPtr(NNTensorAipp_create(nullptr, 1)).get()); }},
    {"DataOfNullTensor", "NNTensorBufferGetData", kNull, true, [](Env&) { return Env::Pointer(NNTensorBufferGetData(nullptr)); }},
    {"RawBlockOfNullSet", "NNTensorAipp_getRawBuffer", kNull, true, [](Env&) { return Env::Pointer(NNTensorAipp_getRawBuffer(nullptr)); }},
    {"UnloadNullManager", "NNModelUnload", NN_INVALID_ARGUMENT, true, [](Env&) { return static_cast<int>(NNModelUnload(nullptr)); }},
};

class Misuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(Misuse, IsRefusedWithOneLineAndNoEffect)
{
    const MisuseCase& c = GetParam();
    Env env;
    env.SetUp();
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    ::testing::internal::CaptureStderr();
    const int result = c.call(env);
    const std::string lines = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.expected);
    EXPECT_NE(lines.find(std::string("nnx: ") + c.function + ": "), std::string::npos) << lines;
    EXPECT_TRUE(env.OutputUntouched());
    if (c.modelStaysUsable) {
        nnxtest::FillLibraryBlock(env.Block(), true, kNetW, kNetH, kNetW, kNetH);
        EXPECT_EQ(env.Run(env.Args()), NN_SUCCESS);
        EXPECT_FALSE(env.OutputUntouched());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Misuse, ::testing::ValuesIn(kMisuseCases),
                         [](const ::testing::TestParamInfo<MisuseCase>& param) { return std::string(param.param.name); });

TEST(Teardown, NullHandlesAreAccepted)
{
    NNTensorBufferDestroy(nullptr);
    NNTensorAipp_destroy(nullptr);
    NNModelManagerDestroy(nullptr);
    nnxtest::ManagerPtr empty = nnxtest::MakeManager();
    EXPECT_EQ(NNModelUnload(empty.get()), NN_SUCCESS);  // nothing loaded: a failed creation tears down this way
}

}  // namespace
