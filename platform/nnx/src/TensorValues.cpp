/*
 * Converts a whole tensor between its stored element type and float, in either direction. Both
 * entry points switch on the data type: 8-bit and 16-bit integers go through a template that
 * scales by the type's largest value, and the rest is copied as raw float32. The float buffer must
 * hold ElementCount() values.
 */
#include "TensorValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace nnx {
namespace {

template <typename Element>
constexpr float FullScale() {
    return static_cast<float>(std::numeric_limits<Element>::max());
}

template <typename Element>
void Dequantise(const uint8_t* storage, size_t count, float* out) {
    constexpr float kStep = 1.0f / FullScale<Element>();
    for (size_t i = 0; i < count; ++i) {
        Element value;
        // The storage is plain bytes, so memcpy reads an element without alignment or aliasing
        // trouble.
        std::memcpy(&value, storage + i * sizeof(Element), sizeof(Element));
        out[i] = static_cast<float>(value) * kStep;
    }
}

template <typename Element>
void Quantise(const float* values, size_t count, uint8_t* storage) {
    for (size_t i = 0; i < count; ++i) {
        // std::clamp passes NaN through; NaN fails the comparison and becomes 0.
        const float unit = values[i] > 0.0f ? std::min(values[i], 1.0f) : 0.0f;
        // Adding 0.5 before floor rounds halves up: for uint8_t, 0.5 gives 127.5 + 0.5 = 128. The
        // largest input, 1, gives floor(255.5) = 255, so the cast stays in range.
        const Element value = static_cast<Element>(std::floor(unit * FullScale<Element>() + 0.5f));
        std::memcpy(storage + i * sizeof(Element), &value, sizeof(Element));
    }
}

}  // namespace

void ReadAsFloat(const NNTensorBuffer& tensor, float* out) {
    const size_t count = tensor.ElementCount();
    switch (tensor.dataType) {
        case NN_TYPE_UINT8:
            Dequantise<uint8_t>(tensor.storage.get(), count, out);
            break;
        case NN_TYPE_UINT16:
            Dequantise<uint16_t>(tensor.storage.get(), count, out);
            break;
        // Any other code is taken as float32, the only remaining type ElementSize knows.
        default:
            std::memcpy(out, tensor.storage.get(), count * sizeof(float));
            break;
    }
}

void WriteFromFloat(const float* values, NNTensorBuffer& tensor) {
    const size_t count = tensor.ElementCount();
    switch (tensor.dataType) {
        case NN_TYPE_UINT8:
            Quantise<uint8_t>(values, count, tensor.storage.get());
            break;
        case NN_TYPE_UINT16:
            Quantise<uint16_t>(values, count, tensor.storage.get());
            break;
        default:
            std::memcpy(tensor.storage.get(), values, count * sizeof(float));
            break;
    }
}

}  // namespace nnx
