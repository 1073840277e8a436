// The inputs and outputs an ONNX model declares, read straight from the file's protobuf encoding
// (the importer does not tell declared shapes, and the runtime checks every run against them).
#ifndef NNX_ONNX_SIGNATURE_H
#define NNX_ONNX_SIGNATURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nnx {

constexpr int64_t kSymbolicDim = -1;  // a dimension without a fixed value
constexpr int32_t kOnnxFloat = 1;     // TensorProto.DataType FLOAT

struct OnnxValueInfo {
    std::string name;
    int32_t elementType = 0;
    std::vector<int64_t> dims;  // kSymbolicDim where the model leaves a dimension open
};

struct OnnxSignature {
    std::vector<OnnxValueInfo> inputs;  // graph inputs that are not initializers, in model order
    std::vector<OnnxValueInfo> outputs;
};

// Fills `signature` from a serialised ModelProto. On failure returns false and says why.
bool ReadOnnxSignature(const uint8_t* data, size_t size, OnnxSignature& signature, std::string& why);

std::string DescribeValue(const OnnxValueInfo& value);  // "name[1,3,4,6]", "?" for open dimensions

}  // namespace nnx

#endif
