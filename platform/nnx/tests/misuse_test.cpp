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

// Lets calls that return a pointer share the int result of the calls that return a code, so one
// expected column in the case table serves both kinds.
constexpr int kNull = -1;  // the call returned a null pointer
// With the 6 x 4 image and three statistics this is 3 x 6 x 4 + 3 = 75, the channel count of the
// output tensor.
constexpr uint32_t kProbeValues = 3 * kNetW * kNetH + kStats;
// Fill value that marks output no run has written. 0.125 is a power of two and exact in a float,
// so a plain comparison detects a change.
constexpr float kUntouched = 0.125f;

// Arguments of one run as plain data, so a case can break one of them before Env::Run turns them
// into a call. The pointers are borrowed: whatever they name has to live in the Env until the call
// returns.
struct RunArgs {
    const NNModelManager* manager;
    std::vector<NNTensorBuffer*> inputs;
    // Separate from the vector so that a null array still goes out with its real count; an emptied
    // vector would test a wrong count instead.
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
    // Declared first and so destroyed last: members go in reverse order, which releases the
    // tensors and the parameter set before the manager they were created with.
    nnxtest::ManagerPtr manager;
    nnxtest::TensorPtr image;       // YUV 4:2:2 image tensor, 6 x 4
    nnxtest::TensorPtr lumaImage;   // luma image tensor, 6 x 4
    nnxtest::TensorPtr plainImage;  // float (1, 3, 6, 4)
    nnxtest::TensorPtr stats;       // float (1, 3, 1, 1)
    nnxtest::TensorPtr output;      // float (1, 75, 1, 1)
    nnxtest::ParaPtr para;
    std::vector<nnxtest::TensorPtr> extras;  // tensors a case makes, alive until the case ends
    // Second manager for cases that need one with no model loaded. It is held here because RunArgs
    // carries only a raw pointer to it.
    nnxtest::ManagerPtr otherManager;

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function,
    // so the caller has to check for a fatal failure before it uses any member.
    void SetUp() {
        manager = nnxtest::LoadProbe("probe_image_stats.onnx");
        ASSERT_NE(manager, nullptr);
        // Image tensors take height before width, while MakeTensor takes width before height;
        // swapping them would give a 4 x 6 image that no longer fits the probe.
        image.reset(NNTImageBufferCreate(manager.get(), 1, kNetH, kNetW, NN_IMAGE_YUV422_SEMIPLANAR));
        lumaImage.reset(NNTImageBufferCreate(manager.get(), 1, kNetH, kNetW, NN_IMAGE_LUMA));
        plainImage = nnxtest::MakeTensor(manager.get(), 3, kNetW, kNetH, NN_TYPE_FLOAT32);
        stats = nnxtest::MakeTensor(manager.get(), kStats, 1, 1, NN_TYPE_FLOAT32);
        output = nnxtest::MakeTensor(manager.get(), kProbeValues, 1, 1, NN_TYPE_FLOAT32);
        para.reset(NNTensorAipp_create(manager.get(), 1));
        ASSERT_TRUE(image && lumaImage && plainImage && stats && output && para);
        // Source, crop and output are all 6 x 4, so the unchanged block matches both the image
        // tensor and the model input.
        nnxtest::FillLibraryBlock(Block(), true, kNetW, kNetH, kNetW, kNetH);
        for (uint32_t i = 0; i < kProbeValues; ++i) {
            nnxtest::DataOf<float>(output)[i] = kUntouched;
        }
    }

    // Refers to the memory of the parameter set itself, so an edit made here reaches the next run
    // that passes `para` and lasts until the block is filled again.
    NNAippRawBlock& Block() { return *static_cast<NNAippRawBlock*>(NNTensorAipp_getRawBuffer(para.get())); }

    // True only if all 75 values still hold the fill value; one changed value is enough for false.
    // The test uses it both ways: true after a misuse, false after the good run that follows.
    bool OutputUntouched() const {
        for (uint32_t i = 0; i < kProbeValues; ++i) {
            if (nnxtest::DataOf<float>(output)[i] != kUntouched) {
                return false;
            }
        }
        return true;
    }

    // Takes ownership and hands back the raw handle for RunArgs. The handle stays valid when
    // `extras` grows, since only the owning pointers move, not the tensors.
    NNTensorBuffer* Keep(nnxtest::TensorPtr tensor) {
        extras.push_back(std::move(tensor));
        return extras.back().get();
    }

    NNTensorBuffer* Floats(uint32_t channels, uint32_t width, uint32_t height) {
        return Keep(nnxtest::MakeTensor(manager.get(), channels, width, height, NN_TYPE_FLOAT32));
    }

    // Initialises by position, so the values have to follow the member order of RunArgs; name and
    // plainRun keep their defaults. Each call starts again from the good arguments, whatever an
    // earlier case did to its own copy.
    RunArgs Args() const {
        return RunArgs{manager.get(), {image.get(), stats.get()}, false, {para.get()}, false, {output.get()}};
    }

    // Takes a copy, whose vectors give the non-const arrays the calls expect. Counts come from the
    // vector sizes, so a case that adds or drops an entry changes the count with it, for example
    // two inputs become one after pop_back.
    int Run(RunArgs a) {
        NNTensorBuffer** inputs = a.nullInputs ? nullptr : a.inputs.data();
        NNTensorBuffer** outputs = a.outputs.data();
        const auto inputCount = static_cast<uint32_t>(a.inputs.size());
        const auto outputCount = static_cast<uint32_t>(a.outputs.size());
        if (a.plainRun) {
            // The plain run has no parameter sets to pass, so `paras` is ignored here; the model
            // name is the second argument, not the last as in the pre-processing run.
            return NNModelRun(a.manager, a.name, inputs, inputCount, outputs, outputCount, 0);
        }
        NNTensorAippPara** paras = a.nullParas ? nullptr : a.paras.data();
        return NNModelManager_runAippModel(a.manager, inputs, inputCount, paras,
                                           static_cast<uint32_t>(a.paras.size()), outputs, outputCount, 0,
                                           a.name);
    }

    // Loads `path` as the model "probe" on a fresh manager, or with `change` applied to the record.
    int LoadFile(const std::string& path, const std::function<void(NNModelFileDesc&)>& change = {}) {
        // The main manager already holds a model, and a second load on it is refused with
        // NN_WRONG_STATE, which would hide the fault a file case is after. It also keeps the good
        // model intact for the run after the misuse.
        otherManager = nnxtest::MakeManager();
        NNModelFileDesc desc = nnxtest::OnnxFileDesc("probe", path.c_str());
        // An empty std::function tests false; calling it would throw. The change comes after the
        // record is complete, so it can overwrite any field, even the path.
        if (change) {
            change(desc);
        }
        return NNModelLoadFromFiles(otherManager.get(), &desc, 1);
    }
};

using CaseCall = std::function<int(Env&)>;

// A good run with one change to its arguments.
CaseCall ChangedRun(const std::function<void(Env&, RunArgs&)>& change) {
    // Captures `change` by copy: the returned closure sits in the case table and is called long
    // after the parameter is gone.
    return [change](Env& env) {
        RunArgs args = env.Args();
        change(env, args);
        return env.Run(args);
    };
}

// A good run with one change to the raw block.
CaseCall ChangedBlock(const std::function<void(NNAippRawBlock&)>& change) {
    return [change](Env& env) {
        // Unlike a change to RunArgs, this one stays in the parameter set after the run; the test
        // body refills the block before it tries a good run.
        change(env.Block());
        return env.Run(env.Args());
    };
}

// A creation that succeeds where it should be refused gives 0, which differs from kNull and fails
// the comparison in the test.
int NullIfNull(const void* result) { return result == nullptr ? kNull : 0; }

// A tensor made from a good description with one change.
CaseCall ChangedTensor(const std::function<void(NNTensorBufferDesc&)>& change, bool withManager = true) {
    // The base record is a 1 x 3 x 4 x 4 tensor of bytes, with fields not named here zero from the
    // braces. The change is applied last, so it alone separates the record from the good one.
    return [change, withManager](Env& env) {
        NNTensorBufferDesc desc{};
        desc.batch = 1;
        desc.channels = 3;
        desc.width = 4;
        desc.height = 4;
        desc.dataType = NN_TYPE_UINT8;
        change(desc);
        // The owner releases the tensor at the end of the call should the creation succeed, so a
        // failing case leaks nothing.
        nnxtest::TensorPtr created(
            NNTensorBufferCreateWithConfig(withManager ? env.manager.get() : nullptr, &desc));
        return NullIfNull(created.get());
    };
}

// The format is a plain integer so that a case can pass a value such as 3, which is cast to the
// enum only at the call. Everything is captured by value because the closure outlives these
// parameters.
CaseCall ImageTensor(int32_t batch, int32_t height, int32_t width, int32_t format, bool withManager = true) {
    return [=](Env& env) {
        nnxtest::TensorPtr tensor(NNTImageBufferCreate(withManager ? env.manager.get() : nullptr, batch,
                                                       height, width, static_cast<NNImageFormat>(format)));
        return NullIfNull(tensor.get());
    };
}

std::string TempFile(const char* name, const std::string& bytes) {
    std::string path = ::testing::TempDir() + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path goes to the loader.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Binary mode keeps the model bytes as they are on disk; a file that cannot be opened gives an
// empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// One row of the table: the call that misuses the runtime and what the test should see of it. The
// strings are literals, so copying a row is cheap and leaves no ownership question.
struct MisuseCase {
    const char* name;
    const char* function;  // named in the stderr line
    int expected;          // NNErrorCode, or kNull
    // False only for RunAfterUnload, where the case itself removes the model and a later good run
    // cannot succeed.
    bool modelStaysUsable;
    CaseCall call;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages; without
// it the struct would be shown as raw bytes.
void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kRun = "NNModelManager_runAippModel";
constexpr const char* kPlainRun = "NNModelRun";
constexpr const char* kLoad = "NNModelLoadFromFiles";
constexpr const char* kTensor = "NNTensorBufferCreateWithConfig";
constexpr const char* kImage = "NNTImageBufferCreate";
constexpr const char* kAipp = "NNTensorAipp_create";
constexpr int kInvalid = NN_INVALID_ARGUMENT;
constexpr int kShape = NN_SHAPE_MISMATCH;
constexpr int kModel = NN_MODEL_ERROR;
constexpr int kState = NN_WRONG_STATE;

// A throw while the table is built ends the test program, which fails the test as it should.
const MisuseCase kMisuseCases[] = {  // NOLINT(cert-err58-cpp)
    // Runs: handles, counts and names.
    {"RunNullManager", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.manager = nullptr; })},
    {"RunOtherModelName", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.name = "other"; })},
    {"RunNullModelName", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.name = nullptr; })},
    {"RunFewerInputsThanModel", kRun, kInvalid, true,
     ChangedRun([](Env&, RunArgs& a) { a.inputs.pop_back(); })},
    {"RunNullInputArray", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.nullInputs = true; })},
    {"RunNullInput", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.inputs[1] = nullptr; })},
    {"RunTwoOutputs", kRun, kInvalid, true,
     ChangedRun([](Env& e, RunArgs& a) { a.outputs.push_back(e.output.get()); })},
    {"RunNullOutput", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.outputs[0] = nullptr; })},
    {"RunTwoParameterSets", kRun, kInvalid, true,
     ChangedRun([](Env& e, RunArgs& a) { a.paras.push_back(e.para.get()); })},
    {"RunNullParameterArray", kRun, kInvalid, true, ChangedRun([](Env&, RunArgs& a) { a.nullParas = true; })},
    {"PlainRunThreeInputs", kPlainRun, kInvalid, true,
     ChangedRun([](Env& e, RunArgs& a) {
         // A plain run also refuses an image tensor, with NN_SHAPE_MISMATCH, so the image is
         // replaced by its float counterpart and the third input is the one thing wrong.
         a.plainRun = true;
         a.inputs = {e.plainImage.get(), e.stats.get(), e.stats.get()};
     })},
    // Runs: shapes and kinds of tensors.
    {"RunOutputTooSmall", kRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.outputs[0] = e.Floats(kProbeValues - 1, 1, 1); })},
    {"RunOutputIsImageTensor", kRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.outputs[0] = e.lumaImage.get(); })},
    {"RunStatisticsOfOtherLength", kRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.inputs[1] = e.Floats(4, 1, 1); })},
    {"RunStatisticsWithSpatialExtent", kRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.inputs[1] = e.Floats(kStats, 2, 1); })},
    {"PlainRunImageOfOtherSize", kPlainRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.plainRun = true; a.inputs[0] = e.Floats(3, kNetH, kNetW); })},
    {"RunImageTensorWithoutParameterSet", kRun, kShape, true,
     ChangedRun([](Env&, RunArgs& a) { a.paras[0] = nullptr; })},
    {"PlainRunOfImageTensor", kPlainRun, kShape, true,
     ChangedRun([](Env&, RunArgs& a) { a.plainRun = true; })},
    {"RunParameterSetOnPlainTensor", kRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.inputs[0] = e.plainImage.get(); })},
    // Runs: the raw block.
    {"BlockUnknownInputFormat", kRun, kInvalid, true,
     ChangedBlock([](NNAippRawBlock& b) { b.inputFormat = 9; })},
    {"BlockBatchCountTwo", kRun, kInvalid, true, ChangedBlock([](NNAippRawBlock& b) { b.batchCount = 2; })},
    {"BlockTwoChannelOnLumaImage", kRun, kShape, true,
     ChangedRun([](Env& e, RunArgs& a) { a.inputs[0] = e.lumaImage.get(); })},
    {"BlockSourceLargerThanImage", kRun, kShape, true,
     ChangedBlock([](NNAippRawBlock& b) { b.srcWidth = b.cropWidth = kNetW + 2; })},
    {"BlockRegionOutsideSource", kRun, kShape, true,
     ChangedBlock([](NNAippRawBlock& b) { b.cropHeight = kNetH + 1; })},
    {"BlockEmptyRegion", kRun, kShape, true, ChangedBlock([](NNAippRawBlock& b) { b.cropWidth = 0; })},
    {"BlockOutputMissesModel", kRun, kShape, true,
     ChangedBlock([](NNAippRawBlock& b) { b.outputWidth = kNetW - 1; })},
    {"BlockZeroOutputHeight", kRun, kShape, true,
     ChangedBlock([](NNAippRawBlock& b) { b.outputHeight = 0; })},
    {"BlockHugeOutput", kRun, kShape, true,
     ChangedBlock([](NNAippRawBlock& b) { b.outputWidth = b.outputHeight = 1 << 30; })},
    {"BlockOddWidthTwoChannel", kRun, kShape, true, ChangedRun([](Env& e, RunArgs& a) {
         // The tensor is made 7 wide along with the source and crop, because a source of 7 on the
         // 6 wide image would be refused for its size with the same code and the odd width would
         // go untested.
         const NNImageFormat yuv = NN_IMAGE_YUV422_SEMIPLANAR;
         a.inputs[0] = e.Keep(nnxtest::TensorPtr(NNTImageBufferCreate(e.manager.get(), 1, kNetH, 7, yuv)));
         e.Block().srcWidth = e.Block().cropWidth = 7; })},
    // Runs: state.
    {"RunBeforeLoad", kRun, kState, true,
     ChangedRun([](Env& e, RunArgs& a) {
         // A manager that never loaded a model; the tensors and the parameter set stay good, so
         // the missing model is what the run meets.
         e.otherManager = nnxtest::MakeManager();
         a.manager = e.otherManager.get();
     })},
    {"RunAfterUnload", kRun, kState, false,
     ChangedRun([](Env& e, RunArgs&) { NNModelUnload(e.manager.get()); })},
    // Loading.
    {"LoadNullManager", kLoad, kInvalid, true, [](Env&) {
         const NNModelFileDesc desc = nnxtest::OnnxFileDesc("probe", "probe.onnx");
         return static_cast<int>(NNModelLoadFromFiles(nullptr, &desc, 1)); }},
    {"LoadNullDescription", kLoad, kInvalid, true,
     [](Env& e) { return static_cast<int>(NNModelLoadFromFiles(e.manager.get(), nullptr, 1)); }},
    {"LoadTwoFiles", kLoad, kInvalid, true, [](Env& e) {
         // Both records name a real model and differ in their model names, and the manager is
         // fresh, so the count of two is the only reason to refuse. `path` has to outlive the
         // records, which point into it.
         const std::string path = nnxtest::ModelPath("probe_image.onnx");
         const NNModelFileDesc desc[2] = {nnxtest::OnnxFileDesc("a", path.c_str()),
                                          nnxtest::OnnxFileDesc("b", path.c_str())};
         e.otherManager = nnxtest::MakeManager();
         return static_cast<int>(NNModelLoadFromFiles(e.otherManager.get(), desc, 2)); }},
    {"LoadUnknownFileFormat", kLoad, kInvalid, true, [](Env& e) {
         return e.LoadFile(nnxtest::ModelPath("probe_image.onnx"),
                           [](NNModelFileDesc& d) { d.fileFormat = NnxFourCc('O', 'N', 'N', 'Y'); });
     }},
    {"LoadWithoutPath", kLoad, kInvalid, true,
     [](Env& e) { return e.LoadFile("", [](NNModelFileDesc& d) { d.modelPath = nullptr; }); }},
    {"LoadWithoutName", kLoad, kInvalid, true,
     [](Env& e) {
         // An empty name rather than a null one, with a model file that exists, so the path cannot
         // be the cause.
         return e.LoadFile(nnxtest::ModelPath("probe_image.onnx"),
                           [](NNModelFileDesc& d) { d.modelName = ""; });
     }},
    {"LoadMissingFile", kLoad, kModel, true,
     [](Env& e) { return e.LoadFile(nnxtest::ModelPath("absent.onnx")); }},
    {"LoadGarbageFile", kLoad, kModel, true,
     [](Env& e) { return e.LoadFile(TempFile("nnx_garbage.onnx", std::string(300, '\xff'))); }},
    {"LoadTruncatedModel", kLoad, kModel, true, [](Env& e) {
         // Half of a real model starts with valid content and breaks off inside it, so it gets
         // further into parsing than the garbage file of 300 equal bytes may.
         const std::string whole = ReadAll(nnxtest::ModelPath("probe_all.onnx"));
         return e.LoadFile(TempFile("nnx_truncated.onnx", whole.substr(0, whole.size() / 2))); }},
    {"LoadIntegerInputModel", kLoad, kModel, true,
     [](Env& e) { return e.LoadFile(nnxtest::ModelPath("integer_input.onnx")); }},
    {"LoadModelWithUnusedInput", kLoad, kModel, true,
     [](Env& e) { return e.LoadFile(nnxtest::ModelPath("unused_input.onnx")); }},
    {"LoadSecondModelOnManager", kLoad, kState, true, [](Env& e) {
         // Uses the manager that already holds "probe", with a good file and another name. The
         // good run afterwards then shows that the first model survived the refused load.
         const std::string path = nnxtest::ModelPath("probe_image.onnx");
         const NNModelFileDesc desc = nnxtest::OnnxFileDesc("second", path.c_str());
         return static_cast<int>(NNModelLoadFromFiles(e.manager.get(), &desc, 1)); }},
    // Creation of managers, tensors and parameter sets.
    {"ManagerWithoutConfig", "NNModelManagerCreateWithConfig", kNull, true,
     [](Env&) { return NullIfNull(nnxtest::ManagerPtr(NNModelManagerCreateWithConfig(nullptr)).get()); }},
    {"TensorWithoutManager", kTensor, kNull, true, ChangedTensor([](NNTensorBufferDesc&) {}, false)},
    {"TensorWithoutDescription", kTensor, kNull, true,
     [](Env& e) {
         nnxtest::TensorPtr tensor(NNTensorBufferCreateWithConfig(e.manager.get(), nullptr));
         return NullIfNull(tensor.get());
     }},
    {"TensorUnknownType", kTensor, kNull, true, ChangedTensor([](NNTensorBufferDesc& d) { d.dataType = 3; })},
    {"TensorUnknownMemoryFlag", kTensor, kNull, true,
     ChangedTensor([](NNTensorBufferDesc& d) { d.memoryFlag = 2; })},
    {"TensorEmptyExtent", kTensor, kNull, true, ChangedTensor([](NNTensorBufferDesc& d) { d.height = 0; })},
    {"TensorTooLarge", kTensor, kNull, true,
     ChangedTensor([](NNTensorBufferDesc& d) { d.batch = d.channels = d.width = d.height = 0xFFFFFFFFu; })},
    {"ImageUnknownFormat", kImage, kNull, true, ImageTensor(1, 4, 4, 3)},
    {"ImageBatchTwo", kImage, kNull, true, ImageTensor(2, 4, 4, NN_IMAGE_LUMA)},
    {"ImageNegativeWidth", kImage, kNull, true, ImageTensor(1, 4, -4, NN_IMAGE_LUMA)},
    {"ImageTooLarge", kImage, kNull, true, ImageTensor(1, 1 << 30, 1 << 30, NN_IMAGE_YUV422_SEMIPLANAR)},
    {"ImageWithoutManager", kImage, kNull, true, ImageTensor(1, 4, 4, NN_IMAGE_LUMA, false)},
    {"ParameterSetBatchTwo", kAipp, kNull, true,
     [](Env& e) { return NullIfNull(nnxtest::ParaPtr(NNTensorAipp_create(e.manager.get(), 2)).get()); }},
    {"ParameterSetWithoutManager", kAipp, kNull, true,
     [](Env&) { return NullIfNull(nnxtest::ParaPtr(NNTensorAipp_create(nullptr, 1)).get()); }},
    {"DataOfNullTensor", "NNTensorBufferGetData", kNull, true,
     [](Env&) { return NullIfNull(NNTensorBufferGetData(nullptr)); }},
    {"RawBlockOfNullSet", "NNTensorAipp_getRawBuffer", kNull, true,
     [](Env&) { return NullIfNull(NNTensorAipp_getRawBuffer(nullptr)); }},
    {"UnloadNullManager", "NNModelUnload", kInvalid, true,
     [](Env&) { return static_cast<int>(NNModelUnload(nullptr)); }},
};

class Misuse : public ::testing::TestWithParam<MisuseCase> {};

// Each case gets its own Env, so a changed block or an unloaded model cannot reach the next one.
// The order matters: setup, the misuse with stderr captured, the checks on its result and output,
// and only then the good run, which overwrites the output.
TEST_P(Misuse, IsRefusedWithOneLineAndNoEffect) {
    const MisuseCase& c = GetParam();
    Env env;
    env.SetUp();
    // SetUp cannot end the test by itself; going on would dereference handles that were never
    // created.
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    ::testing::internal::CaptureStderr();
    // Capture begins after the setup, so a line printed while the fixture is built cannot satisfy
    // the check on the message.
    const int result = c.call(env);
    const std::string lines = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(result, c.expected);
    // For PlainRunThreeInputs the text looked for is "nnx: NNModelRun: ". The captured output is
    // added to the failure message, since capturing keeps it off the console.
    EXPECT_NE(lines.find(std::string("nnx: ") + c.function + ": "), std::string::npos) << lines;
    EXPECT_TRUE(env.OutputUntouched());
    if (c.modelStaysUsable) {
        // Undoes what a block case changed; without it the good run would be refused for the old
        // fault. Env::Args likewise gives back the original tensors.
        nnxtest::FillLibraryBlock(env.Block(), true, kNetW, kNetH, kNetW, kNetH);
        EXPECT_EQ(env.Run(env.Args()), NN_SUCCESS);
        // Guards the earlier check: a run that reports success but writes nothing would leave the
        // fill value in place and fail here.
        EXPECT_FALSE(env.OutputUntouched());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Misuse, ::testing::ValuesIn(kMisuseCases),
                         [](const ::testing::TestParamInfo<MisuseCase>& param) {
                             // GoogleTest needs unique names of letters and digits here. A case
                             // then appears as
                             // Cases/Misuse.IsRefusedWithOneLineAndNoEffect/RunNullManager and can
                             // be picked with a filter.
                             return std::string(param.param.name);
                         });

// The destroy calls return nothing to compare, so getting past them without a crash is the check.
TEST(Teardown, NullHandlesAreAccepted) {
    NNTensorBufferDestroy(nullptr);
    NNTensorAipp_destroy(nullptr);
    NNModelManagerDestroy(nullptr);
    nnxtest::ManagerPtr empty = nnxtest::MakeManager();
    EXPECT_EQ(NNModelUnload(empty.get()),
              NN_SUCCESS);  // nothing loaded: a failed creation tears down this way
}

}  // namespace
