// The pixel work of the pre-processing: colour conversion, bilinear resize and normalisation.
#ifndef NNX_AIPP_IMAGE_H
#define NNX_AIPP_IMAGE_H

#include <vector>

#include "AippSettings.h"
#include "TensorBuffer.h"

namespace nnx {

// Working memory kept between runs, so that a run at an unchanged size allocates nothing.
struct AippScratch {
    std::vector<float> rgb;  // three planes at the crop size
    std::vector<int> x0, x1, y0, y1;
    std::vector<float> wx, wy;
};

// Writes three planes of settings.outputHeight x settings.outputWidth floats to `out`.
// `settings` must have been decoded for `image`.
void RunAipp(const AippSettings& settings, const NNTensorBuffer& image, AippScratch& scratch, float* out);

}  // namespace nnx

#endif
