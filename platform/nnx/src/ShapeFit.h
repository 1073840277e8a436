// When a tensor fits a model input or output: the model's dimensions read as [N, C, H, W], missing
// trailing dimensions taken as 1, an open dimension matching any extent.
#ifndef NNX_SHAPE_FIT_H
#define NNX_SHAPE_FIT_H

#include <cstdint>
#include <string>
#include <vector>

namespace nnx {

constexpr size_t kMaxRank = 4;

struct Extents {
    uint32_t batch;
    uint32_t channels;
    uint32_t height;
    uint32_t width;
};

// True when `extents` fit `dims` (rank at most kMaxRank); `resolved` then holds the model's
// dimensions with the open ones taken from `extents`.
bool FitShape(const std::vector<int64_t>& dims, const Extents& extents, std::vector<int>& resolved);

std::string DescribeExtents(const Extents& extents);  // "(N 1, C 3, H 4, W 6)"

}  // namespace nnx

#endif
