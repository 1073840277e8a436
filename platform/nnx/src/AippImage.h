// The pixel work of the pre-processing: colour conversion, bilinear resize and normalisation.
#ifndef NNX_AIPP_IMAGE_H
#define NNX_AIPP_IMAGE_H

#include <vector>

#include "AippSettings.h"
#include "TensorBuffer.h"

namespace nnx {

// Working memory kept between runs, so that a run at an unchanged size allocates nothing.
struct AippScratch {
    std::vector<float> rgb;          // three planes of the taken rows x taken columns
    std::vector<int> x0, x1, y0, y1;  // taps of each output column and row, into the taken ones
    std::vector<float> wx, wy;
    std::vector<int> columns, rows;  // crop columns and rows some tap takes, ascending
};

// Writes three planes of settings.outputHeight x settings.outputWidth floats to `out`.
// `settings` must have been decoded for `image`.
void RunAipp(const AippSettings& settings, const NNTensorBuffer& image, AippScratch& scratch, float* out);

}  // namespace nnx

#endif
