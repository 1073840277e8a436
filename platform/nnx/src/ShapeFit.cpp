/*
 * Walks a model's declared dimensions and a tensor's four extents together, axis by axis in N, C,
 * H, W order, and formats extents as text.
 */
#include "ShapeFit.h"

#include "OnnxSignature.h"

namespace nnx {

bool FitShape(const std::vector<int64_t>& dims, const Extents& extents, std::vector<int>& resolved) {
    if (dims.size() > kMaxRank) {
        return false;
    }
    const uint32_t byAxis[kMaxRank] = {extents.batch, extents.channels, extents.height, extents.width};
    // From here on a false return leaves `resolved` partly filled, with 0 for the axes not
    // reached.
    resolved.assign(dims.size(), 0);
    for (size_t axis = 0; axis < kMaxRank; ++axis) {
        if (axis >= dims.size()) {
            // Dims [1, 10] take (N 1, C 10, H 1, W 1) but not H 2.
            if (byAxis[axis] != 1) {
                return false;
            }
            continue;
        }
        if (dims[axis] != kSymbolicDim && dims[axis] != static_cast<int64_t>(byAxis[axis])) {
            return false;
        }
        // An open dimension accepts any uint32_t, so the range is checked before the cast to int.
        if (byAxis[axis] > static_cast<uint32_t>(INT32_MAX)) {
            return false;
        }
        resolved[axis] = static_cast<int>(byAxis[axis]);
    }
    return true;
}

std::string DescribeExtents(const Extents& extents) {
    return "(N " + std::to_string(extents.batch) + ", C " + std::to_string(extents.channels) + ", H " +
           std::to_string(extents.height) + ", W " + std::to_string(extents.width) + ")";
}

}  // namespace nnx
