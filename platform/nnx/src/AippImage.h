// The pixel work of the pre-processing: colour conversion, bilinear resize and normalisation.
#ifndef NNX_AIPP_IMAGE_H
#define NNX_AIPP_IMAGE_H

#include <cstdint>
#include <vector>

#include "AippSettings.h"
#include "TensorBuffer.h"

namespace nnx {

// Where output column x reads: its two taps x0 <= x1 (x1 - x0 is 0 or 1), the chroma pairs of both,
// and the weight of x1.
struct AippColumnTaps {
    std::vector<int32_t> x0, x1, c0, c1;
    std::vector<uint32_t> lumaShift, chromaShift;  // x1's luma and chroma within 4 bytes from x0, c0
    std::vector<float> weight;
    size_t vectorColumns = 0;  // leading columns whose 4-byte reads from x0 and c0 stay in the row
};

// Working memory kept between runs, so that a run at an unchanged size allocates nothing.
struct AippScratch {
    AippColumnTaps columns;
    std::vector<int> y0, y1;  // taps of each output row
    std::vector<float> wy;
    // Two source rows converted and resized across: three planes of output width each.
    std::vector<float> rows[2];
    int rowOf[2] = {-1, -1};
};

// The instruction sets the pixel work runs on; every tier gives the same values.
enum class AippTier { Scalar, Avx2, Avx512 };
bool AippTierAvailable(AippTier tier);
AippTier BestAippTier();

// Writes three planes of settings.outputHeight x settings.outputWidth floats to `out`, on the best
// tier. `settings` must have been decoded for `image`.
void RunAipp(const AippSettings& settings, const NNTensorBuffer& image, AippScratch& scratch, float* out);
// The same on a tier the processor has (tests, benchmarks).
void RunAippOnTier(AippTier tier, const AippSettings& settings, const NNTensorBuffer& image,
                   AippScratch& scratch, float* out);

}  // namespace nnx

#endif
