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

// Two source rows converted and resized across (three planes of output width each): the working
// memory of one band of output rows.
struct AippRowSlots {
    std::vector<float> rows[2];
    int rowOf[2] = {-1, -1};
};

// Working memory kept between runs, so that a run at an unchanged size and band count allocates
// nothing.
struct AippScratch {
    // The sizes the taps were placed for: crop, output and image width, crop and output height.
    int64_t plannedFor[5] = {-1, -1, -1, -1, -1};
    AippColumnTaps columns;
    std::vector<int> y0, y1;  // taps of each output row
    std::vector<float> wy;
    std::vector<AippRowSlots> bands;
};

// The instruction sets the pixel work runs on; every tier gives the same values. Avx512Vbmi reads
// the taps with byte permutes instead of gathers.
enum class AippTier { Scalar, Avx2, Avx512, Avx512Vbmi };
bool AippTierAvailable(AippTier tier);
AippTier BestAippTier();

// Writes three planes of settings.outputHeight x settings.outputWidth floats to `out`, on the best
// tier, in bands of output rows on OpenCV's threads (as many as the process may use).
// `settings` must have been decoded for `image`.
void RunAipp(const AippSettings& settings, const NNTensorBuffer& image, AippScratch& scratch, float* out);

// The parts of a run. PlanAipp places the taps and readies `bands` row slots; then each band
// (AippBandRows) may run at the same time as the others, each on its own slots. Every band count
// gives the same values.
void PlanAipp(const AippSettings& settings, const NNTensorBuffer& image, size_t bands, AippScratch& scratch);
struct AippRowRange {
    size_t begin, end;
};
AippRowRange AippBandRows(const AippSettings& settings, size_t bands, size_t band);
void RunAippRows(AippTier tier, const AippSettings& settings, const NNTensorBuffer& image,
                 const AippScratch& plan, AippRowSlots& slots, AippRowRange rows, float* out);

// A whole run on a tier the processor has, its bands one after another (tests, benchmarks).
void RunAippOnTier(AippTier tier, const AippSettings& settings, const NNTensorBuffer& image,
                   AippScratch& scratch, float* out, size_t bands = 1);

}  // namespace nnx

#endif
