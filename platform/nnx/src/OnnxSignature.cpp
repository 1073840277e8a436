/*
 * Reads the declared inputs and outputs out of an ONNX file by walking its protobuf encoding
 * directly. A small reader steps through the fields of one message, and each nested message gets a
 * reader of its own over the payload found by its parent, from model to graph, value, type, shape
 * and dimension. Fields with other numbers are passed over. A malformed field makes its reader
 * fail, and each level hands that failure up until the whole file is refused. Payloads point into
 * the caller's buffer, which must outlive the walk; names are copied.
 */
#include "OnnxSignature.h"

#include <algorithm>

namespace nnx {
namespace {

// Field numbers of onnx.proto that lead to the declared inputs and outputs.
constexpr uint32_t kModelGraph = 7;
constexpr uint32_t kGraphInitializer = 5;
constexpr uint32_t kGraphInput = 11;
constexpr uint32_t kGraphOutput = 12;
constexpr uint32_t kTensorName = 8;
constexpr uint32_t kValueInfoName = 1;
constexpr uint32_t kValueInfoType = 2;
constexpr uint32_t kTypeTensor = 1;
constexpr uint32_t kTensorTypeElement = 1;
constexpr uint32_t kTensorTypeShape = 2;
constexpr uint32_t kShapeDim = 1;
constexpr uint32_t kDimValue = 1;

// The low three bits of a field's key, which tell how its payload is laid out and so how to step
// over it.
enum WireType : uint32_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// One field is reused for a whole message, and Next sets only the members its wire type needs. The
// others keep values from earlier fields, so callers test the wire type before using them.
struct Field {
    uint32_t number = 0;
    uint32_t wireType = 0;
    uint64_t value = 0;              // varint and fixed values
    const uint8_t* bytes = nullptr;  // length-delimited payload
    size_t length = 0;
};

// Walks the fields of one message; every read is bounded by the message's own length.
class MessageReader {
public:
    MessageReader(const uint8_t* data, size_t size) : mPos(data), mEnd(data + size) {}

    // False at the end of the message or on malformed input (then Failed() is true).
    bool Next(Field& field) {
        if (mPos == mEnd || mFailed) {
            return false;
        }
        uint64_t key = 0;
        if (!ReadVarint(key)) {
            return Fail();
        }
        // The key 0x3A, for example, is 58: 58 >> 3 gives field 7, the graph, and 58 & 7 gives
        // wire type 2, length-delimited.
        field.number = static_cast<uint32_t>(key >> 3);
        field.wireType = static_cast<uint32_t>(key & 7u);
        switch (field.wireType) {
            case kVarint:
                return ReadVarint(field.value) || Fail();
            // Fixed-width payloads are stepped over and not stored.
            case kFixed64:
                return Skip(8) || Fail();
            case kFixed32:
                return Skip(4) || Fail();
            case kLengthDelimited: {
                uint64_t length = 0;
                // The length is compared with the bytes left while still 64 bits wide; narrowing
                // or advancing first could move the position past the end.
                if (!ReadVarint(length) || length > static_cast<uint64_t>(mEnd - mPos)) {
                    return Fail();
                }
                field.bytes = mPos;
                field.length = static_cast<size_t>(length);
                mPos += length;
                return true;
            }
            default:
                return Fail();  // groups are not used by ONNX
        }
    }

    bool Failed() const { return mFailed; }

private:
    // Each byte carries seven bits, lowest group first, and its top bit says that more follow.
    // 0xAC 0x02 gives 44 + (2 << 7) = 300. It fails when the data ends early or ten bytes pass
    // without a last one.
    bool ReadVarint(uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64 && mPos != mEnd; shift += 7) {
            const uint8_t byte = *mPos++;
            value |= static_cast<uint64_t>(byte & 0x7Fu) << shift;
            if ((byte & 0x80u) == 0) {
                return true;
            }
        }
        return false;
    }
    bool Skip(size_t count) {
        if (count > static_cast<size_t>(mEnd - mPos)) {
            return false;
        }
        mPos += count;
        return true;
    }
    // The flag is never cleared, so a reader that failed once yields no further fields, and
    // Failed() can tell this from a normal end.
    bool Fail() {
        mFailed = true;
        return false;
    }

    const uint8_t* mPos;
    const uint8_t* mEnd;
    bool mFailed = false;
};

// A dimension that carries a name or nothing at all instead of a number stays symbolic.
bool ReadDim(const Field& dimField, int64_t& dim) {
    dim = kSymbolicDim;
    MessageReader reader(dimField.bytes, dimField.length);
    Field field;
    while (reader.Next(field)) {
        if (field.number == kDimValue && field.wireType == kVarint) {
            dim = static_cast<int64_t>(field.value);
        }
    }
    return !reader.Failed();
}

bool ReadShape(const Field& shapeField, std::vector<int64_t>& dims) {
    MessageReader reader(shapeField.bytes, shapeField.length);
    Field field;
    while (reader.Next(field)) {
        if (field.number == kShapeDim && field.wireType == kLengthDelimited) {
            int64_t dim = kSymbolicDim;
            if (!ReadDim(field, dim)) {
                return false;
            }
            // Zero and negative sizes become symbolic as well, so a stored dimension is either
            // positive or symbolic. The size limit at load divides by these values and depends on
            // that.
            dims.push_back(dim > 0 ? dim : kSymbolicDim);
        }
    }
    return !reader.Failed();
}

// A type without a shape leaves the dimensions empty, the same as rank 0. The load then refuses it
// as an input but accepts it as an output.
bool ReadTensorType(const Field& tensorField, OnnxValueInfo& value) {
    MessageReader reader(tensorField.bytes, tensorField.length);
    Field field;
    while (reader.Next(field)) {
        if (field.number == kTensorTypeElement && field.wireType == kVarint) {
            value.elementType = static_cast<int32_t>(field.value);
        } else if (field.number == kTensorTypeShape && field.wireType == kLengthDelimited) {
            if (!ReadShape(field, value.dims)) {
                return false;
            }
        }
    }
    return !reader.Failed();
}

bool ReadValueInfo(const Field& infoField, OnnxValueInfo& value) {
    MessageReader reader(infoField.bytes, infoField.length);
    Field field;
    while (reader.Next(field)) {
        if (field.wireType != kLengthDelimited) {
            continue;
        }
        if (field.number == kValueInfoName) {
            value.name.assign(reinterpret_cast<const char*>(field.bytes), field.length);
        } else if (field.number == kValueInfoType) {
            MessageReader typeReader(field.bytes, field.length);
            Field typeField;
            while (typeReader.Next(typeField)) {
                if (typeField.number == kTypeTensor && typeField.wireType == kLengthDelimited &&
                    !ReadTensorType(typeField, value)) {
                    return false;
                }
            }
            // The inner reader needs its own check: the outer one knows only that the payload's
            // length fitted, not that its contents made sense.
            if (typeReader.Failed()) {
                return false;
            }
        }
    }
    return !reader.Failed();
}

// Only the name is copied; the weight data of the tensor is stepped over by its length.
bool ReadInitializerName(const Field& tensorField, std::string& name) {
    MessageReader reader(tensorField.bytes, tensorField.length);
    Field field;
    while (reader.Next(field)) {
        if (field.number == kTensorName && field.wireType == kLengthDelimited) {
            name.assign(reinterpret_cast<const char*>(field.bytes), field.length);
        }
    }
    return !reader.Failed();
}

bool ReadGraph(const Field& graphField, OnnxSignature& signature, std::string& why) {
    std::vector<std::string> initializers;
    // Inputs are held back until the whole graph has been read, since the initializers they are
    // compared with may come later in the file.
    std::vector<OnnxValueInfo> declaredInputs;
    MessageReader reader(graphField.bytes, graphField.length);
    Field field;
    while (reader.Next(field)) {
        if (field.wireType != kLengthDelimited) {
            continue;
        }
        if (field.number == kGraphInitializer) {
            std::string name;
            if (!ReadInitializerName(field, name)) {
                why = "malformed initializer";
                return false;
            }
            initializers.push_back(name);
        } else if (field.number == kGraphInput || field.number == kGraphOutput) {
            OnnxValueInfo value;
            if (!ReadValueInfo(field, value)) {
                why = "malformed input or output declaration";
                return false;
            }
            (field.number == kGraphInput ? declaredInputs : signature.outputs).push_back(value);
        }
    }
    if (reader.Failed()) {
        why = "malformed graph";
        return false;
    }
    // Older exporters also list every weight among the graph inputs.
    for (OnnxValueInfo& input : declaredInputs) {
        // Keeps the declared order, which callers must follow for their tensors. With inputs
        // "data" and "w1" and an initializer "w1", only "data" remains.
        if (std::find(initializers.begin(), initializers.end(), input.name) == initializers.end()) {
            signature.inputs.push_back(std::move(input));
        }
    }
    return true;
}

}  // namespace

// Starts from an empty signature, but a failure may leave it partly filled, so it is valid only
// when the result is true.
bool ReadOnnxSignature(const uint8_t* data, size_t size, OnnxSignature& signature, std::string& why) {
    signature = OnnxSignature();
    MessageReader reader(data, size);
    Field field;
    bool haveGraph = false;
    while (reader.Next(field)) {
        if (field.number == kModelGraph && field.wireType == kLengthDelimited) {
            // Reading a second graph would append its inputs and outputs to those of the first.
            if (haveGraph) {
                why = "more than one graph";
                return false;
            }
            if (!ReadGraph(field, signature, why)) {
                return false;
            }
            haveGraph = true;
        }
    }
    // Damage after a complete graph also refuses the file, with the same text.
    if (reader.Failed() || !haveGraph) {
        why = "not an ONNX model (no graph found)";
        return false;
    }
    return true;
}

// Gives the form used in reports, such as "data[?,3,224,224]" for a symbolic first dimension; rank
// 0 shows as "data[]".
std::string DescribeValue(const OnnxValueInfo& value) {
    std::string text = value.name + "[";
    for (size_t i = 0; i < value.dims.size(); ++i) {
        text += (i == 0 ? "" : ",");
        text += value.dims[i] == kSymbolicDim ? std::string("?") : std::to_string(value.dims[i]);
    }
    return text + "]";
}

}  // namespace nnx
