// Models that declare inputs no tensor of the runtime could feed are refused at load, before the
// trial run would allocate what the file declares (found by the ONNX fuzz target: a model of a few
// bytes asked for tens of gigabytes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "NnxTestKit.h"
#include "nnx/NnxRuntime.h"

namespace {

// Just enough of the protobuf encoding for one Identity model.
class Message {
public:
    Message& Varint(uint32_t field, uint64_t value) {
        Key(field, 0);
        Raw(value);
        return *this;
    }
    Message& Bytes(uint32_t field, const std::string& bytes) {
        Key(field, 2);
        Raw(bytes.size());
        text_ += bytes;
        return *this;
    }
    Message& Nested(uint32_t field, const Message& message) { return Bytes(field, message.text_); }

private:
    void Key(uint32_t field, uint32_t wireType) { Raw((static_cast<uint64_t>(field) << 3) | wireType); }
    void Raw(uint64_t value) {
        do {
            const uint8_t low = value & 0x7Fu;
            value >>= 7;
            text_ += static_cast<char>(value != 0 ? (low | 0x80u) : low);
        } while (value != 0);
    }
    std::string text_;

    friend std::string Serialise(const Message& message);
};

std::string Serialise(const Message& message) { return message.text_; }

Message FloatValue(const std::string& name, const std::vector<int64_t>& dims) {
    Message shape;
    for (int64_t dim : dims) {
        shape.Nested(1, Message().Varint(1, static_cast<uint64_t>(dim)));
    }
    Message tensor = Message().Varint(1, 1).Nested(2, shape);
    return Message().Bytes(1, name).Nested(2, Message().Nested(1, tensor));
}

// ModelProto: IR version 7, opset 13, a graph y = Identity(x) with x of the given dims.
std::string IdentityModel(const std::vector<int64_t>& dims) {
    Message node = Message().Bytes(1, "x").Bytes(2, "y").Bytes(4, "Identity");
    Message graph = Message()
                        .Nested(1, node)
                        .Bytes(2, "g")
                        .Nested(11, FloatValue("x", dims))
                        .Nested(12, FloatValue("y", dims));
    return Serialise(Message().Varint(1, 7).Nested(8, Message().Varint(2, 13)).Nested(7, graph));
}

struct LimitCase {
    const char* name;
    std::vector<int64_t> dims;
    NNErrorCode expected;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ModelLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ModelLimits, DeclaredInputSizeIsBounded) {
    const LimitCase& c = GetParam();
    const std::string path = ::testing::TempDir() + "nnx_limit_" + std::to_string(getpid()) + ".onnx";
    std::ofstream(path, std::ios::binary) << IdentityModel(c.dims);
    nnxtest::ManagerPtr manager = nnxtest::MakeManager();
    ASSERT_NE(manager, nullptr);
    const NNModelFileDesc file = nnxtest::OnnxFileDesc("limit", path.c_str());
    EXPECT_EQ(NNModelLoadFromFiles(manager.get(), &file, 1), c.expected);
    (void)std::remove(path.c_str());
}

// A throw while the table is built ends the test program, which fails the test as it should.
// NOLINTNEXTLINE(cert-err58-cpp)
const LimitCase kLimitCases[] = {
    {"Small", {1, 3, 4, 6}, NN_SUCCESS},
    {"FourMiB", {1, 1, 1024, 1024}, NN_SUCCESS},
    {"OneRowMore", {1, 1, 8193, 8192}, NN_MODEL_ERROR},
    {"ThreeChannels8K", {1, 3, 8192, 8192}, NN_MODEL_ERROR},
    {"ProductOverflows", {4294967296, 4294967296, 16, 1}, NN_MODEL_ERROR},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ModelLimits, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

}  // namespace
