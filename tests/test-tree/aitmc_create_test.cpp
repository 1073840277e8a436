// Creating and tearing down a network instance against the runtime double: the records handed to
// the runtime byte for byte, the model path checks, the pre-processing set-up, and what each failure
// releases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakeNnxHandle.h"
#include "LogCapture.h"
#include "aitmc/AiTmc.h"
#include "base/KorvelPaths.h"

namespace {

using KorvelTest::FakeNnxHandle;
using KorvelTest::LogCapture;

// Runs the creation and teardown of a network instance against a fake runtime that records its
// calls, then compares those records, the session's handles and the log with expected values. A
// test writes a configuration file, lets the fixture build and create an instance from it, and
// reads back what the fake runtime saw. Table-driven tests reset the fake runtime before each row,
// so call counts and indexes belong to that row alone. Live-object counts show what a failed or
// finished teardown leaves behind, and the fixture checks for misuse of the runtime after the
// instance is gone.
constexpr int kError = 6;
constexpr int kInfo = 4;
const char* const kModelName = "h2_model.onnx";

std::string ModelDir() {
    return KorvelSpace::g_modelDir;  // with its trailing "/"
}

// The value is copied in the machine's own byte order, and memcpy makes any offset usable whatever
// its alignment. The caller must keep offset + 4 within the vector, because nothing is checked or
// grown here.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

void PutI16(std::vector<uint8_t>& bytes, size_t offset, int16_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

uint32_t GetU32(const uint8_t* bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

// Copies the whole recorded block, so a comparison covers padding and unset fields as well as the
// fields a test names.
std::vector<uint8_t> RecordOf(const FakeNnxCall& call) {
    return std::vector<uint8_t>(call.record, call.record + call.recordSize);
}

// Holds the fake runtime, one network instance and the list of files to delete. net_ is empty
// until Create or CreateFromFile runs, so a test must call one of them before it touches net_.
class AiTmcCreate : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fake_.Loaded());
        // The temporary stream closes at the end of this statement, so the model file is complete
        // on disk before any creation looks for it.
        std::ofstream(ModelDir() + kModelName, std::ios::binary) << "model";
        removeAfter_.push_back(ModelDir() + kModelName);
        // The configuration does not exist yet. It is listed now so that it is deleted however the
        // test ends, and removing a file that was not written does no harm.
        removeAfter_.push_back(ConfigPath());
    }

    void TearDown() override {
        // The instance goes first, so that whatever its destruction does to the runtime is
        // included in the misuse count read next.
        net_.reset();
        EXPECT_EQ(fake_.Misuses(), 0U);
        for (const std::string& path : removeAfter_) {
            (void)std::remove(path.c_str());
        }
    }

    static std::string ConfigPath() { return KorvelSpace::g_netConfigPaths[0]; }

    // The base lines (model, u8u8, GPU) followed by extra ones; later lines win.
    void WriteConfig(const std::vector<std::string>& extra) {
        std::vector<std::string> lines = {std::string("modelName = ") + kModelName, "ipuIoType = u8u8",
                                          "nnHardWare = GPU"};
        // Extra lines go behind the base lines so that they can replace them: an extra "nnHardWare
        // = HTP" overrides the base GPU.
        lines.insert(lines.end(), extra.begin(), extra.end());
        std::ofstream out(ConfigPath(), std::ios::binary | std::ios::trunc);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The separator is written before every line but the first, so the last line of the
            // file ends without a newline.
            out << (i == 0 ? "" : "\n") << lines[i];
        }
    }

    // Rewrites the configuration from scratch and then creates from it, so no setting of an
    // earlier row survives. Tests that need a missing or separately written file call
    // CreateFromFile directly.
    KorvelResult Create(const std::vector<std::string>& extra, uint32_t dumpEnable = 0) {
        WriteConfig(extra);
        return CreateFromFile(dumpEnable);
    }

    KorvelResult CreateFromFile(uint32_t dumpEnable = 0) {
        // The new instance is constructed before the assignment destroys the old one. A loop that
        // creates repeatedly should therefore tear the old one down itself, or its release calls
        // would land in the next row's records.
        net_ = std::make_unique<KorvelSpace::AiTmc>(KorvelSpace::g_netConfigPaths[0]);
        KorvelInitInfo init{};
        // RunInformationGettersAndDumpSwitch reads 4, 4000 and 3000 back from the instance, so
        // these values and that test change together.
        init.cameraType = 4;
        init.rawWidth = 4000;
        init.rawHeight = 3000;
        init.dumpEnable = dumpEnable;
        return net_->AiTmcCreate(init);
    }

    void RemoveAfter(const std::string& path) { removeAfter_.push_back(path); }

    // Function names of the calls from index first on.
    std::vector<std::string> CallNamesFrom(size_t first) const {
        // The caller takes first from CallCount() beforehand, so the result holds just the calls
        // made since then. With no new calls the list is empty.
        std::vector<std::string> names;
        const auto calls = fake_.Calls();
        for (size_t i = first; i < calls.size(); ++i) {
            names.push_back(calls[i].function);
        }
        return names;
    }

    FakeNnxHandle fake_;
    std::unique_ptr<KorvelSpace::AiTmc> net_;
    std::vector<std::string> removeAfter_;
};

// One backend and accuracy setting with the record values it must produce: kind, variant, tag and
// queue are 32-bit words at bytes 32, 36, 40 and 48, and float16 is the single byte 56.
struct ManagerCase {
    const char* hardware;
    const char* accuracy;
    uint32_t kind;
    uint32_t variant;
    uint32_t tag;
    uint32_t queue;
    uint8_t float16;
};

TEST_F(AiTmcCreate, ManagerConfigBytesPerBackend) {
    // Asking for float16 sets byte 56 for HTP only. The GPU and VEXA rows ask for it too and still
    // expect 0.
    const ManagerCase cases[] = {
        {"GPU", "8a8w", 2, 0, 0x4E4E5820, 1, 0},     {"GPU", "float16", 2, 0, 0x4E4E5820, 1, 0},
        {"HTP", "8a8w", 256, 0, 0x4E4E5820, 1, 0},   {"HTP", "float16", 256, 0, 0x4E4E5820, 1, 1},
        {"VEXA", "float16", 1, 1, 0x56455841, 0, 0},
    };
    for (const ManagerCase& c : cases) {
        fake_.Reset();
        ASSERT_EQ(
            Create({std::string("nnHardWare = ") + c.hardware, std::string("nnAccuracy = ") + c.accuracy}),
            0U)
            << c.hardware;
        const auto calls = fake_.CallsOf("NNModelManagerCreateWithConfig");
        ASSERT_EQ(calls.size(), 1U);
        // Starting from 112 zero bytes also demands that everything not set below reaches the
        // runtime as zero.
        std::vector<uint8_t> expected(112, 0);
        PutU32(expected, 32, c.kind);
        PutU32(expected, 36, c.variant);
        PutU32(expected, 40, c.tag);
        PutU32(expected, 48, c.queue);
        expected[56] = c.float16;
        EXPECT_EQ(RecordOf(calls[0]), expected) << c.hardware << " " << c.accuracy;
        EXPECT_EQ(net_->AiTmcDestroy(), 0U);
        EXPECT_EQ(fake_.LiveObjects(), 0U);
    }
}

TEST_F(AiTmcCreate, UnknownBackendCreatesNothing) {
    // Backend names are matched with their case, so "gpu" and "Vexa" are as unknown as "NPU". The
    // refusal comes before the first runtime call, which is why the call count stays 0.
    for (const char* hardware : {"gpu", "Vexa", "NPU"}) {
        fake_.Reset();
        LogCapture log;
        EXPECT_EQ(Create({std::string("nnHardWare = ") + hardware}), 1U);
        EXPECT_TRUE(log.Contains(kError, std::string("UNKNOWN nnHardWare = ") + hardware + " !"));
        EXPECT_EQ(fake_.CallCount(), 0U);
        EXPECT_EQ(net_->CreateState(), 0U);
    }
}

TEST_F(AiTmcCreate, ModelFileRecordAndFixedFolder) {
    // The modelFolder line has no influence: the path handed to the runtime below is still the
    // fixed model directory plus the model name.
    ASSERT_EQ(Create({"modelFolder = /somewhere/else"}), 0U);
    const auto loads = fake_.CallsOf("NNModelLoadFromFiles");
    ASSERT_EQ(loads.size(), 1U);
    const FakeNnxCall& load = loads[0];
    EXPECT_EQ(load.args[0], reinterpret_cast<uintptr_t>(net_->Session().modelManager.Get()));
    EXPECT_EQ(load.args[2], 1U);
    EXPECT_STREQ(load.text0, kModelName);
    EXPECT_EQ(std::string(load.text1), ModelDir() + kModelName);
    ASSERT_EQ(load.recordSize, 192U);
    // Bytes 0 to 15 hold two 8-byte values whose content is not predictable here. Each is read as
    // two halves joined by OR, so it passes when either half is non-zero; the bytes behind them
    // are compared exactly.
    EXPECT_NE(GetU32(load.record, 0) | GetU32(load.record, 4), 0U);
    EXPECT_NE(GetU32(load.record, 8) | GetU32(load.record, 12), 0U);
    std::vector<uint8_t> rest(load.record + 16, load.record + 192);
    std::vector<uint8_t> expected(176, 0);
    // Offsets are those of the full record less the 16 bytes cut off above, so record byte 24 is
    // byte 8 of rest and record byte 28 is byte 12.
    PutU32(expected, 24 - 16, 0x4F4E4E58);
    PutU32(expected, 28 - 16, 7);
    EXPECT_EQ(rest, expected);
}

struct ModelPathCase {
    const char* name;
    std::string modelName;
    KorvelResult result;
    std::string message;  // ERROR fragment for failures
};

TEST_F(AiTmcCreate, ModelMustResolveInsideTheModelFolder) {
    // Cuts the 7 characters of "korvel/" off the model directory to reach its parent. This relies
    // on the directory ending in exactly that name.
    const std::string outside =
        ModelDir().substr(0, ModelDir().size() - std::string("korvel/").size()) + "h2_outside.onnx";
    std::ofstream(outside) << "outside";
    RemoveAfter(outside);
    const std::string linkIn = ModelDir() + "h2_link_in.onnx";
    const std::string linkOut = ModelDir() + "h2_link_out.onnx";
    (void)std::remove(linkIn.c_str());
    (void)std::remove(linkOut.c_str());
    // symlink fails when the name already exists, so links left by an interrupted run are removed
    // first.
    ASSERT_EQ(symlink((ModelDir() + kModelName).c_str(), linkIn.c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), linkOut.c_str()), 0);
    RemoveAfter(linkIn);
    RemoveAfter(linkOut);

    // What counts is where the path resolves to, not how it is spelled: a link in the folder is
    // accepted when its target is inside and refused when its target is outside. The empty name
    // resolves to the folder itself, which is no file inside it.
    const ModelPathCase cases[] = {
        {"parent step", "../h2_outside.onnx", 1,
         "modelFullPath '" + ModelDir() + "../h2_outside.onnx' is invalid! Its realpath is '" + outside +
             "'"},
        {"link inside", "h2_link_in.onnx", 0, ""},
        {"link outside", "h2_link_out.onnx", 1, "is invalid! Its realpath is '" + outside + "'"},
        {"missing", "h2_missing.onnx", 1,
         "invalid modelFullPath '" + ModelDir() + "h2_missing.onnx' to gen realpath"},
        {"the folder itself", "", 1, "is invalid! Its realpath is"},
    };
    for (const ModelPathCase& c : cases) {
        fake_.Reset();
        LogCapture log;
        EXPECT_EQ(Create({"modelName = " + c.modelName}), c.result) << c.name;
        if (c.result == 0) {
            const auto loads = fake_.CallsOf("NNModelLoadFromFiles");
            ASSERT_EQ(loads.size(), 1U);
            // The runtime receives the resolved target, not the name of the link that was
            // configured.
            EXPECT_EQ(std::string(loads[0].text1), ModelDir() + kModelName) << c.name;
            EXPECT_EQ(net_->AiTmcDestroy(), 0U);
        } else {
            EXPECT_TRUE(log.Contains(kError, c.message)) << c.name;
            EXPECT_EQ(fake_.CountOf("NNModelLoadFromFiles"), 0U) << c.name;
            // The manager is created before the model path is checked, so a refused path must
            // destroy it again.
            EXPECT_EQ(fake_.CountOf("NNModelManagerDestroy"), 1U) << c.name;
        }
        EXPECT_EQ(fake_.LiveObjects(), 0U) << c.name;
    }
}

// inCode applies to all three inputs, image, statistics and face mask, while outCode applies to
// the output alone. The two differ in rows such as u8f16.
struct TensorCase {
    const char* ioType;
    const char* hardware;
    uint32_t inCode;
    uint32_t outCode;
    uint32_t flag;
};

// Builds the expected 112-byte tensor record: a leading 1, the three extents at bytes 4, 8 and 12,
// the element code at 20 and the flag at 24. Bytes 16 to 19 and everything from 28 on must be
// zero.
std::vector<uint8_t> TensorDesc(uint32_t e1, uint32_t e2, uint32_t e3, uint32_t code, uint32_t flag) {
    std::vector<uint8_t> bytes(112, 0);
    PutU32(bytes, 0, 1);
    PutU32(bytes, 4, e1);
    PutU32(bytes, 8, e2);
    PutU32(bytes, 12, e3);
    PutU32(bytes, 20, code);
    PutU32(bytes, 24, flag);
    return bytes;
}

TEST_F(AiTmcCreate, TensorDescriptionsPerElementTypes) {
    const TensorCase cases[] = {
        {"u8u8", "GPU", 4, 4, 1},
        {"f16f16", "HTP", 1, 1, 1},
        {"u8f16", "GPU", 4, 1, 1},
        {"u8u16", "VEXA", 4, 6, 0},
    };
    for (const TensorCase& c : cases) {
        fake_.Reset();
        ASSERT_EQ(Create({std::string("ipuIoType = ") + c.ioType, std::string("nnHardWare = ") + c.hardware,
                          "netInW = 200", "netInH = 100", "netInC = 1", "netInC2 = 3", "faceMaskInW = 28",
                          "faceMaskInH = 20"}),
                  0U)
            << c.ioType;
        const auto creates = fake_.CallsOf("NNTensorBufferCreateWithConfig");
        ASSERT_EQ(creates.size(), 4U);
        // Image input (second extent 3 whatever netInC says), statistics, face mask, output.
        EXPECT_EQ(RecordOf(creates[0]), TensorDesc(3, 200, 100, c.inCode, c.flag)) << c.ioType;
        // The extent 3 comes from netInC2 here. The face mask takes its 28 x 20 from faceMaskInW
        // and faceMaskInH, and the output has 99 elements without any line in the configuration.
        EXPECT_EQ(RecordOf(creates[1]), TensorDesc(3, 1, 1, c.inCode, c.flag)) << c.ioType;
        EXPECT_EQ(RecordOf(creates[2]), TensorDesc(1, 28, 20, c.inCode, c.flag)) << c.ioType;
        EXPECT_EQ(RecordOf(creates[3]), TensorDesc(99, 1, 1, c.outCode, c.flag)) << c.ioType;

        // Both arrays follow the order of creation, so index i pairs a session handle and its data
        // pointer with the i-th recorded create call.
        NNTensorBuffer* tensors[] = {
            net_->Session().inputImgTensor.Get(), net_->Session().inputStatTensor.Get(),
            net_->Session().inputFaceTensor.Get(), net_->Session().outputTensor.Get()};
        void* data[] = {net_->Session().inputImgData, net_->Session().inputStatTensor.Data(),
                        net_->Session().inputFaceTensor.Data(), net_->Session().outputTensor.Data()};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(tensors[i]), creates[i].result) << i;
            FakeNnxObject object{};
            ASSERT_TRUE(fake_.Object(tensors[i], object));
            EXPECT_EQ(data[i], object.storage) << i;
        }
        EXPECT_EQ(net_->Session().srcBufAipp.Get(), nullptr);
        EXPECT_EQ(net_->Session().aippPara.Get(), nullptr);
        EXPECT_EQ(net_->CreateState(), 1U);
        bool isFloat = false;
        net_->GetInputIsFloat(isFloat);
        // Only the input side decides: u8f16 has a float output and must still report false.
        EXPECT_EQ(isFloat, std::string(c.ioType) == "f16f16") << c.ioType;
        EXPECT_EQ(net_->AiTmcDestroy(), 0U);
        EXPECT_EQ(fake_.LiveObjects(), 0U);
    }
}

// The source size is 448 x 340 over the divisors, rounded down: divisors of 2 give 224 x 170 and
// divisors of 3 give 149 x 113. With two channels the output size is netInW x netInH over the same
// divisors, so 320 x 240 becomes 160 x 120. With luma only it stays undivided, as the second row's
// height of 340 shows.
struct AippCase {
    const char* name;
    int netInC;
    int divW;
    int divH;
    int netInW;
    int netInH;
    int32_t srcW;  // expected source size and batch output size
    int32_t srcH;
    int32_t outW;
    int32_t outH;
};

// Raw block as the set-up must leave it: the double's fill wherever nothing is written.
std::vector<uint8_t> ExpectedRawBlock(const AippCase& c) {
    std::vector<uint8_t> bytes(FAKENNX_RAW_BLOCK_SIZE, FAKENNX_RAW_BLOCK_FILL);
    const bool twoChannel = c.netInC == 2;
    bytes[0] = twoChannel ? 8 : 10;
    bytes[4] = 1;
    // The source size appears twice, here at bytes 8 and 12 and again at 88 and 92 as the batch
    // input size. Both copies must agree.
    PutU32(bytes, 8, static_cast<uint32_t>(c.srcW));
    PutU32(bytes, 12, static_cast<uint32_t>(c.srcH));
    if (twoChannel) {
        bytes[1] = 1;
        // Nine 16-bit values fill bytes 16 to 33. With luma only, these bytes, byte 1 and bytes 40
        // to 45 must keep the fill pattern, which shows that the set-up did not touch them.
        const int16_t matrix[9] = {256, 0, 360, 256, -89, -183, 256, 455, 0};
        for (size_t i = 0; i < 9; ++i) {
            PutI16(bytes, 16 + 2 * i, matrix[i]);
        }
        bytes[40] = bytes[41] = bytes[42] = bytes[43] = 0;
        bytes[44] = bytes[45] = 128;
    }
    bytes[65] = 1;
    PutU32(bytes, 88, static_cast<uint32_t>(c.srcW));
    PutU32(bytes, 92, static_cast<uint32_t>(c.srcH));
    PutU32(bytes, 96, static_cast<uint32_t>(c.outW));
    PutU32(bytes, 100, static_cast<uint32_t>(c.outH));
    for (size_t offset = 120; offset < 136; ++offset) {
        bytes[offset] = 0;
    }
    // Four 16-bit words of 0x1C00, low byte first, in bytes 136 to 143.
    for (size_t offset = 136; offset < 144; offset += 2) {
        bytes[offset] = 0x00;
        bytes[offset + 1] = 0x1C;
    }
    return bytes;
}

TEST_F(AiTmcCreate, PreProcessingSourceImageAndRawBlock) {
    const AippCase cases[] = {
        {"two-channel, divisors 2", 2, 2, 2, 320, 240, 224, 170, 160, 120},
        {"luma only, vertical divisor 2", 1, 1, 2, 448, 340, 448, 170, 448, 340},
        // 448 is no multiple of 3: the pre-fill must stay inside the 149 x 113 image.
        {"two-channel, divisors 3", 2, 3, 3, 448, 340, 149, 113, 149, 113},
    };
    for (const AippCase& c : cases) {
        fake_.Reset();
        ASSERT_EQ(Create({"aippEnable = true", "netInC = " + std::to_string(c.netInC),
                          "yuv10Bit28BitDivW = " + std::to_string(c.divW),
                          "yuv10Bit28BitDivH = " + std::to_string(c.divH),
                          "netInW = " + std::to_string(c.netInW), "netInH = " + std::to_string(c.netInH)}),
                  0U)
            << c.name;
        const auto images = fake_.CallsOf("NNTImageBufferCreate");
        ASSERT_EQ(images.size(), 1U) << c.name;
        EXPECT_EQ(images[0].args[1], 1U);
        // The runtime call takes the height before the width, so swapped arguments would show up
        // here because no row has a square source.
        EXPECT_EQ(images[0].args[2], static_cast<uint64_t>(c.srcH)) << c.name;
        EXPECT_EQ(images[0].args[3], static_cast<uint64_t>(c.srcW)) << c.name;
        EXPECT_EQ(images[0].args[4], c.netInC == 2 ? 5U : 2U) << c.name;

        FakeNnxObject image{};
        ASSERT_TRUE(fake_.Object(net_->Session().srcBufAipp.Get(), image));
        const int imageChannels = c.netInC == 2 ? 2 : 1;
        // For the third row this is 149 * 113 * 2 = 33674 bytes. Dividing only after multiplying,
        // 448 * 340 * 2 / 9, would give 33848 and write 174 bytes past the end.
        ASSERT_EQ(image.storageSize, static_cast<size_t>(c.srcW * c.srcH * imageChannels)) << c.name;
        const auto* pixels = static_cast<const uint8_t*>(image.storage);
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + image.storageSize),
                  std::vector<uint8_t>(image.storageSize, 127))
            << c.name;
        EXPECT_EQ(net_->Session().srcBufAipp.Data(), image.storage);
        EXPECT_EQ(net_->Session().srcBufAippC, c.netInC);
        EXPECT_EQ(net_->Session().his_w, 448);
        EXPECT_EQ(net_->Session().his_h, 340);
        // With pre-processing the source image takes the place of the image tensor, so the tensor
        // handle stays null and three tensors are created instead of four.
        EXPECT_EQ(net_->Session().inputImgTensor.Get(), nullptr);
        EXPECT_EQ(net_->Session().inputImgData, nullptr);
        EXPECT_EQ(fake_.CountOf("NNTensorBufferCreateWithConfig"), 3U);

        const auto paras = fake_.CallsOf("NNTensorAipp_create");
        ASSERT_EQ(paras.size(), 1U);
        EXPECT_EQ(paras[0].args[0], reinterpret_cast<uintptr_t>(net_->Session().modelManager.Get()));
        EXPECT_EQ(paras[0].args[1], 1U);
        FakeNnxObject para{};
        ASSERT_TRUE(fake_.Object(net_->Session().aippPara.Get(), para));
        const auto* block = static_cast<uint8_t*>(para.storage);
        EXPECT_EQ(std::vector<uint8_t>(block, block + para.storageSize), ExpectedRawBlock(c)) << c.name;
        // The size fields are pointers into the raw block itself, not copies, so a write through
        // them changes the block the runtime owns. They are valid only as long as the parameter
        // set lives.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(net_->Session().aippPara.FrameSizeFields().srcW), block + 8);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(net_->Session().aippPara.FrameSizeFields().batchInW),
                  block + 88);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(net_->Session().aippPara.FrameSizeFields().srcH), block + 12);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(net_->Session().aippPara.FrameSizeFields().batchInH),
                  block + 92);

        EXPECT_EQ(net_->AiTmcDestroy(), 0U);
        EXPECT_EQ(fake_.LiveObjects(), 0U);
    }
}

// One runtime call made to fail and what creation must then report and leave behind. nth counts
// from 1 among the calls of that function, and code is the value the failing call hands back, as
// in the load row, where 5 reappears as "ret=5" in the message.
struct FailureCase {
    const char* name;
    bool aipp;
    const char* function;  // made to fail, or null for none
    uint32_t nth;
    int32_t code;
    KorvelResult result;
    std::vector<std::string> messages;  // ERROR fragments, in order
    size_t liveAfterCreate;             // runtime objects the failed creation leaves
};

class CreateFailure : public AiTmcCreate, public testing::WithParamInterface<FailureCase> {};

TEST_P(CreateFailure, ReportsAndReleases) {
    const FailureCase& c = GetParam();
    if (c.function != nullptr) {
        // The failure is armed before creation starts, so nth counts from the first call creation
        // makes.
        fake_.FailCall(c.function, c.nth, c.code);
    }
    LogCapture log;
    EXPECT_EQ(Create(c.aipp ? std::vector<std::string>{"aippEnable = true"} : std::vector<std::string>{}),
              c.result);
    // Not reset between messages, which is what enforces their order: the increment still runs
    // after a match, so the next search begins on the line behind it. A missing message uses up
    // the whole log and makes the later ones fail too.
    size_t searchFrom = 0;
    for (const std::string& message : c.messages) {
        bool found = false;
        for (; searchFrom < log.Lines().size() && !found; ++searchFrom) {
            const auto& line = log.Lines()[searchFrom];
            found = line.level == kError && line.text().find(message) != std::string::npos;
        }
        EXPECT_TRUE(found) << message;
    }
    if (c.result != 0) {
        EXPECT_EQ(net_->CreateState(), 0U);
    }
    // Checked before the explicit teardown, to tell what creation released by itself from what it
    // left. The teardown that follows must bring the count to 0 even after a failed creation.
    EXPECT_EQ(fake_.LiveObjects(), c.liveAfterCreate);
    EXPECT_EQ(net_->AiTmcDestroy(), 0U);
    EXPECT_EQ(fake_.LiveObjects(), 0U);
}

// For both tensor creation and storage access the fake runtime sees image, statistics, face mask
// and output in that order, so nth 1 to 4 picks one of them. With pre-processing the source
// image's storage is the first access instead.
std::vector<FailureCase> FailureCases() {
    const char* tensorFailed = "TensorBufferCreate Failed!";
    const char* bufferFailed = "ipu buffer init Fail!";
    return {
        {"NoManager",
         false,
         "NNModelManagerCreateWithConfig",
         1,
         0,
         1,
         {"NNModelManagerCreateWithConfig FAILED !"},
         0},
        {"LoadRefused",
         false,
         "NNModelLoadFromFiles",
         1,
         5,
         1,
         {"NN_ModelManager_loadFromModelDescriptions failed! ret=5"},
         0},
        {"NoImageTensor", false, "NNTensorBufferCreateWithConfig", 1, 0, 1, {tensorFailed}, 0},
        {"NoStatisticsTensor", false, "NNTensorBufferCreateWithConfig", 2, 0, 1, {tensorFailed}, 0},
        {"NoFaceMaskTensor", false, "NNTensorBufferCreateWithConfig", 3, 0, 1, {tensorFailed}, 0},
        {"NoOutputTensor", false, "NNTensorBufferCreateWithConfig", 4, 0, 1, {tensorFailed}, 0},
        {"NoSourceImage", true, "NNTImageBufferCreate", 1, 0, 1, {tensorFailed}, 0},
        {"NoStatisticsStorage", false, "NNTensorBufferGetData", 2, 0, 1, {bufferFailed}, 0},
        {"NoFaceMaskStorage", false, "NNTensorBufferGetData", 3, 0, 1, {bufferFailed}, 0},
        {"NoOutputStorage", false, "NNTensorBufferGetData", 4, 0, 1, {bufferFailed}, 0},
        {"NoOutputStorageWithPreProcessing", true, "NNTensorBufferGetData", 4, 0, 1, {bufferFailed}, 0},
        // Without the image's storage no frame could ever be written: creation fails instead.
        {"NoImageStorage", false, "NNTensorBufferGetData", 1, 0, 1, {bufferFailed}, 0},
        {"NoSourceImageStorage", true, "NNTensorBufferGetData", 1, 0, 1, {bufferFailed}, 0},
        // Nothing is released: manager, source image, three tensors and the parameter set stay.
        {"NoRawBlock",
         true,
         "NNTensorAipp_getRawBuffer",
         1,
         0,
         1,
         {"AiTmcCreateAipp getRawBuffer fail!", "AiTmcCreateAipp wrong!"},
         6},
        // The raw block is not asked of a parameter set that does not exist.
        {"NoParameterSet",
         true,
         "NNTensorAipp_create",
         1,
         0,
         1,
         {"AiTmcCreateAipp NNTensorAipp_create fail!", "AiTmcCreateAipp wrong!"},
         5},
    };
}

// The rows are built when the tests are registered, before any fixture exists, so they cannot use
// fixture state. Their names become part of the test names and must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CreateFailure, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& p) {
                             return std::string(p.param.name);
                         });

// The line number in the prefix is not compared, so moving code within a logging function does not
// break the sequence.
struct ExpectedLine {
    int level;
    std::string function;  // the logging function named in the "[function.line]" prefix
    std::string text;      // everything behind that prefix, exactly
};

// Two-channel: a successful creation and its teardown. Luma only: the raw block is refused, which
// the luma-only set-up reports under its own name.
struct LogSequenceCase {
    const char* name;
    bool twoChannel;
    std::vector<ExpectedLine> lines;
};

// The whole log of a creation (and teardown), level, logging function and text byte for byte.
TEST_F(AiTmcCreate, LogLinesOfCreationAndTeardown) {
    const std::string config = ConfigPath();
    const std::string model = ModelDir() + kModelName;
    const std::string runtime = FakeNnxHandle::InstalledPath();
    // Builds the line logged for a setting found in the file: cfg("netInC", "1") stands for
    // "[ltm+] cfg :   <netInC = ><1>". Settings the file does not contain log nothing, since the
    // whole log must match.
    const auto cfg = [](const std::string& key, const std::string& value) {
        return ExpectedLine{3, "FindElement", "[ltm+] cfg :   <" + key + " = ><" + value + ">"};
    };
    const std::vector<ExpectedLine> readAndLoad = {
        cfg("modelName", kModelName),
        cfg("ipuIoType", "u8u8"),
        cfg("nnHardWare", "GPU"),
        cfg("aippEnable", "true"),
    };
    const std::vector<ExpectedLine> typedCreate = {
        {3, "GetHandle", "[ltm+ libwrapper] GetHandle(), success to load lib " + runtime},
        {4, "AiTmcCreateWithType", "[ltm+ ai] InitManagerConfig FINISH!"},
        {3, "LoadModelFile", "[ltm+ ai] modelFullPath = " + model},
        {3, "LoadModelFile", "[ltm+ ai]  Load Model File Success !"},
    };
    std::vector<LogSequenceCase> cases = {{"two-channel", true, {}},
                                          {"luma only without raw block", false, {}}};
    // Taken by reference because the loop fills in each case's lines; a copy would leave them
    // empty for the run below.
    for (LogSequenceCase& c : cases) {
        const bool twoChannel = c.twoChannel;
        c.lines = readAndLoad;
        if (!twoChannel) {
            // This has to come before the success line of the configuration reader, as the setting
            // is logged while the file is still being read.
            c.lines.push_back(cfg("netInC", "1"));
        }
        c.lines.push_back({3, "GetNetConfig", "[ltm+] SUCCESS GetNetConfig @ " + config + "!"});
        c.lines.push_back({4, "AiTmcCreate", "[ltm+ ai]  Run Create Start aippEnable=1, ipuIoType=u8u8"});
        c.lines.insert(c.lines.end(), typedCreate.begin(), typedCreate.end());
        // The two-channel configuration sets neither channels nor size, so C=2, H=340 and W=448
        // are the defaults. "(nil)" is how glibc prints a null pointer.
        const std::vector<ExpectedLine> tensors = {
            {3, "InitTensorBuffer",
             std::string("[ltm+ ai]  Setting check input C=") + (twoChannel ? "2" : "1") +
                 ", H=340, W=448, output len=99!"},
            {4, "AiTmcCreateWithType", "[ltm+ ai]  create srcBufAipp begin (nil), 1!"},
            {4, "AiTmcCreateWithType", "[ltm+ ai] create srcBufAipp begin!"},
            {4, "AiTmcCreateWithType", "[ltm+ ai] create srcBufAipp!"},
            {4, "AiTmcCreateWithType", "[ltm+ ai]  ipu buffer init SUCCESS! create result = 0!"},
        };
        c.lines.insert(c.lines.end(), tensors.begin(), tensors.end());
        if (twoChannel) {
            c.lines.push_back({4, "AiTmcDestroy", "[ltm+ ai] destroy START"});
            c.lines.push_back({4, "AiTmcDestroy", "[ltm+ ai] destroy NN MANAGER START!"});
            c.lines.push_back({4, "AiTmcDestroy", "[ltm+ ai]  ai TMC destroy FINISH !"});
        } else {
            // No destroy lines follow these errors, because a refused raw block makes creation
            // return without releasing anything.
            c.lines.push_back({6, "AiTmcCreateAippYUV400", "[ltm+ ai] AiTmcCreateAipp getRawBuffer fail!"});
            c.lines.push_back({6, "AiTmcCreate", "[ltm+ ai] AiTmcCreateAipp wrong!"});
        }
    }
    for (const LogSequenceCase& c : cases) {
        fake_.Reset();
        WriteConfig(c.twoChannel ? std::vector<std::string>{"aippEnable = true"}
                                 : std::vector<std::string>{"aippEnable = true", "netInC = 1"});
        if (!c.twoChannel) {
            fake_.FailCall("NNTensorAipp_getRawBuffer", 1, 0);
        }
        {
            // The inner scope ends the capture before the clean-up teardown below, whose lines are
            // not part of the expected sequence.
            LogCapture log;
            EXPECT_EQ(CreateFromFile(), c.twoChannel ? 0U : 1U) << c.name;
            if (c.twoChannel) {
                EXPECT_EQ(net_->AiTmcDestroy(), 0U) << c.name;
            }
            // Must stop the test on a mismatch, since the loop below indexes the log by the
            // expected count.
            ASSERT_EQ(log.Lines().size(), c.lines.size()) << c.name;
            for (size_t i = 0; i < c.lines.size(); ++i) {
                const KorvelTest::LogLine& line = log.Lines()[i];
                const ExpectedLine& expected = c.lines[i];
                EXPECT_EQ(line.level, expected.level) << c.name << " line " << i << ": " << line.message;
                // rfind from position 0 tests for a prefix. The dot closes the name, so
                // "AiTmcCreate" does not also accept a line from AiTmcCreateWithType.
                EXPECT_EQ(line.message.rfind("[" + expected.function + ".", 0), 0U)
                    << c.name << " line " << i << ": " << line.message;
                // The text has brackets of its own, as in "[ltm+ ai] ", but find returns the first
                // match, which is the end of the function prefix. The text starts two characters
                // on.
                const size_t behind = line.message.find("] ");
                ASSERT_NE(behind, std::string::npos) << line.message;
                EXPECT_EQ(line.message.substr(behind + 2), expected.text) << c.name << " line " << i;
            }
        }
        (void)net_->AiTmcDestroy();
        net_.reset();
    }
}

TEST_F(AiTmcCreate, MissingConfigurationTouchesNothing) {
    (void)std::remove(ConfigPath().c_str());
    LogCapture log;
    // Create would write the file again, so the creation is started directly.
    EXPECT_EQ(CreateFromFile(), 1U);
    EXPECT_TRUE(log.Contains(kError, "invalid configTxt '" + ConfigPath() + "' to gen realpath"));
    EXPECT_EQ(fake_.CallCount(), 0U);
}

// A refused unload inside a failed creation keeps the manager; the creation still reports the
// load failure, and a later teardown finishes the job.
TEST_F(AiTmcCreate, RefusedUnloadDuringFailedCreation) {
    // Two failures in a row: the load is refused with 5, and the clean-up this triggers has its
    // unload refused with 3. Creation still returns its own failure, and the 3 appears only in the
    // log.
    fake_.FailCall("NNModelLoadFromFiles", 1, 5);
    fake_.FailCall("NNModelUnload", 1, 3);
    LogCapture log;
    EXPECT_EQ(Create({}), 1U);
    EXPECT_TRUE(log.Contains(kError, "ai TMC destroy NN MANAGER FAILED! ret = 3"));
    EXPECT_NE(net_->Session().modelManager.Get(), nullptr);
    EXPECT_EQ(fake_.LiveObjects(), 1U);
    // Only the first unload was set to fail, so this second try goes through and the manager is
    // destroyed.
    EXPECT_EQ(net_->AiTmcDestroy(), 0U);
    EXPECT_EQ(fake_.LiveObjects(), 0U);
}

TEST_F(AiTmcCreate, TeardownOrderAndSecondTeardown) {
    for (bool aipp : {false, true}) {
        fake_.Reset();
        ASSERT_EQ(Create({aipp ? "aippEnable = true" : "aippEnable = false"}), 0U);
        // The handles are read before the teardown because the session clears them while
        // releasing.
        const uintptr_t image = reinterpret_cast<uintptr_t>(aipp ? net_->Session().srcBufAipp.Get()
                                                                 : net_->Session().inputImgTensor.Get());
        const uintptr_t stat = reinterpret_cast<uintptr_t>(net_->Session().inputStatTensor.Get());
        const uintptr_t face = reinterpret_cast<uintptr_t>(net_->Session().inputFaceTensor.Get());
        const uintptr_t out = reinterpret_cast<uintptr_t>(net_->Session().outputTensor.Get());
        const size_t before = fake_.CallCount();
        ASSERT_EQ(net_->AiTmcDestroy(), 0U);

        // The source image is released through the same call as the tensors, which makes four of
        // these in both modes. The parameter set follows, then the model is unloaded, and the
        // manager goes last because the others were made on it.
        std::vector<std::string> expected(4, "NNTensorBufferDestroy");
        if (aipp) {
            expected.push_back("NNTensorAipp_destroy");
        }
        expected.push_back("NNModelUnload");
        expected.push_back("NNModelManagerDestroy");
        EXPECT_EQ(CallNamesFrom(before), expected) << aipp;
        const auto calls = fake_.Calls();
        const uintptr_t order[] = {image, stat, face, out};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(calls[before + i].args[0], order[i]) << i;
        }
        EXPECT_EQ(fake_.LiveObjects(), 0U);
        EXPECT_EQ(net_->Session().modelManager.Get(), nullptr);
        EXPECT_EQ(net_->Session().inputStatTensor.Data(), nullptr);
        EXPECT_EQ(net_->Session().outputTensor.Data(), nullptr);
        EXPECT_EQ(net_->Session().srcBufAipp.Data(), nullptr);
        // These pointers led into the parameter set's raw block, so they must be cleared together
        // with it or they would dangle.
        EXPECT_EQ(net_->Session().aippPara.FrameSizeFields().srcW, nullptr);
        EXPECT_EQ(net_->Session().aippPara.FrameSizeFields().batchInH, nullptr);
        // The state records that creation succeeded and is not reset by a teardown, so it does not
        // tell whether the runtime objects still exist.
        EXPECT_EQ(net_->CreateState(), 1U);

        // The capture starts here to see the second teardown alone. With no manager left it makes
        // no runtime call and logs just its start and finish lines.
        LogCapture log;
        const size_t afterFirst = fake_.CallCount();
        EXPECT_EQ(net_->AiTmcDestroy(), 0U);
        EXPECT_EQ(fake_.CallCount(), afterFirst);
        ASSERT_EQ(log.Lines().size(), 2U);
        EXPECT_TRUE(log.Contains(kInfo, "destroy START"));
        EXPECT_TRUE(log.Contains(kInfo, "ai TMC destroy FINISH !"));
    }
}

TEST_F(AiTmcCreate, RefusedUnloadKeepsTheManagerForAnotherTry) {
    ASSERT_EQ(Create({"aippEnable = true"}), 0U);
    fake_.FailCall("NNModelUnload", 1, 3);
    LogCapture log;
    EXPECT_EQ(net_->AiTmcDestroy(), 1U);
    EXPECT_TRUE(log.Contains(kError, "ai TMC destroy NN MANAGER FAILED! ret = 3"));
    // A refused unload holds back the manager alone. The buffers and the parameter set were
    // already released, so one live object remains, and the handle is kept so that the next
    // teardown can try again.
    EXPECT_NE(net_->Session().modelManager.Get(), nullptr);
    EXPECT_EQ(net_->Session().srcBufAipp.Get(), nullptr);
    EXPECT_EQ(net_->Session().aippPara.Get(), nullptr);
    EXPECT_EQ(net_->Session().aippPara.FrameSizeFields().srcW, nullptr);
    EXPECT_EQ(fake_.LiveObjects(), 1U);
    EXPECT_EQ(net_->AiTmcDestroy(), 0U);
    EXPECT_EQ(net_->Session().modelManager.Get(), nullptr);
    EXPECT_EQ(fake_.LiveObjects(), 0U);
}

TEST_F(AiTmcCreate, UnknownElementTypesCreateNothingButSucceed) {
    LogCapture log;
    // Element type names are matched with their case, so "U8U8" is unknown. Creation then skips
    // the runtime entirely and still returns 0, so a caller cannot take success as proof that a
    // manager exists.
    EXPECT_EQ(Create({"ipuIoType = U8U8"}), 0U);
    EXPECT_EQ(fake_.CallCount(), 0U);
    EXPECT_EQ(net_->Session().modelManager.Get(), nullptr);
    EXPECT_EQ(net_->CreateState(), 1U);
    EXPECT_TRUE(log.Contains(kInfo, "Run Create Start aippEnable=0, ipuIoType=U8U8"));
    EXPECT_EQ(net_->AiTmcDestroy(), 0U);
}

// Without a manager there is nothing to make the pre-processing parameters on.
TEST_F(AiTmcCreate, UnknownElementTypesWithPreProcessingFailWithoutCallingTheRuntime) {
    LogCapture log;
    EXPECT_EQ(Create({"ipuIoType = U8U8", "aippEnable = true"}), 1U);
    EXPECT_EQ(fake_.CallCount(), 0U);
    EXPECT_TRUE(log.Contains(kError, "AiTmcCreateAipp modelManager is nullptr!"));
    EXPECT_TRUE(log.Contains(kError, "AiTmcCreateAipp wrong!"));
    EXPECT_EQ(net_->CreateState(), 0U);
    EXPECT_EQ(net_->AiTmcDestroy(), 0U);
}

// Dumping is on when either the configuration file or the init record asks for it.
struct DumpCase {
    const char* fileValue;
    uint32_t initDump;
    bool expected;
};

TEST_F(AiTmcCreate, RunInformationGettersAndDumpSwitch) {
    const DumpCase cases[] = {{"false", 0, false}, {"false", 1, true}, {"true", 0, true}};
    for (const DumpCase& c : cases) {
        fake_.Reset();
        ASSERT_EQ(Create({std::string("dumpEnable = ") + c.fileValue, "aippEnable = true", "netInW = 320",
                          "netInH = 240", "netInC = 1", "yuv10Bit28BitDivW = 2", "yuv10Bit28BitDivH = 4"},
                         c.initDump),
                  0U);
        // Starts as the opposite of the expected value, so a getter that writes nothing is caught.
        bool dump = !c.expected;
        net_->GetDumpEnable(dump);
        EXPECT_EQ(dump, c.expected) << c.fileValue << " " << c.initDump;
        bool aipp = false;
        net_->GetAippEnable(aipp);
        EXPECT_TRUE(aipp);
        uint16_t w = 0;
        uint16_t h = 0;
        uint16_t channels = 0;
        net_->GetInputWH(w, h, channels);
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        EXPECT_EQ(channels, 1);
        uint8_t divW = 0;
        uint8_t divH = 0;
        net_->GetYuv10Bit28BitDiv(divW, divH);
        EXPECT_EQ(divW, 2);
        EXPECT_EQ(divH, 4);
        EXPECT_EQ(net_->RunInfo().cameraType, 4U);
        EXPECT_EQ(net_->RunInfo().rawWidth, 4000U);
        EXPECT_EQ(net_->RunInfo().rawHeight, 3000U);
        EXPECT_EQ(net_->AiTmcDestroy(), 0U);
    }
}

// Uses no fixture, so this test holds no fake runtime open itself. The path does not exist, and
// the last check shows that construction alone does not open the runtime library.
TEST(AiTmcConstruction, TouchesNothingAndStartsUndecided) {
    KorvelSpace::AiTmc net("/no/such/config.txt");
    EXPECT_EQ(net.CreateState(), 0U);
    EXPECT_EQ(net.Session().modelManager.Get(), nullptr);
    // -1 means not decided yet, as distinct from a decided 0 or 1. The checks below pin the
    // placeholder values that stand until real frame data arrives.
    EXPECT_EQ(net.Darken().moonMode, -1);
    EXPECT_EQ(net.RunInfo().cameraType, 999U);
    EXPECT_EQ(net.RunInfo().netTimeStamp, "???");
    EXPECT_FLOAT_EQ(net.RunInfo().luxIndex, 9999.99F);
    EXPECT_STREQ(net.Param().configTxt, "/no/such/config.txt");
    EXPECT_FALSE(FakeNnxHandle::InstalledIsOpen());
}

}  // namespace
