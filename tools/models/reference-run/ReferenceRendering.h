// A picture at an exposure rendered with a network's curves the way an image pipeline applies them
// (tools/models/README.md, "How a pipeline applies the curves"): Y' = min(1, Y g(Y)), each chroma
// component times g s / 1.5 with s from Csp or Csn by its sign, chroma scaled down together until
// the RGB fits. Measured as the targets of the reference models need it.
#ifndef KORVEL_TOOLS_MODELS_REFERENCE_RENDERING_H
#define KORVEL_TOOLS_MODELS_REFERENCE_RENDERING_H

#include <vector>

#include "ReferenceNetworkRun.h"
#include "ReferencePicture.h"

namespace KorvelReference {

struct Rendering {
    double meanLuma = 0.0;       // mean encoded luma Y'
    double linearLight = 0.0;    // mean of Y'^2.2, the light the picture shows
    double lowLuma = 0.0;        // the 1st percentile of Y'
    double colourfulness = 0.0;  // mean over pixels of chroma magnitude over luma (those above 0.05)
};

// A picture as the camera captures it at one exposure: encoded R, G, B interleaved, and the luma.
struct Capture {
    std::vector<float> rgb;
    std::vector<float> luma;
};
Capture CaptureAt(const Picture& picture, float ev);

// The curves that leave a picture as it is: gain 1, saturation neutral.
Curves NeutralCurves();
// The capture rendered with `curves`; its luma is taken as the frame holds it (10-bit codes). The
// colourfulness is taken over the pixels whose luma in `reference` (the same picture at its normal
// exposure, or the capture itself) is 0.05 or more, so that every exposure is judged on one set.
Rendering Render(const Capture& capture, const Curves& curves, const Capture& reference);
inline Rendering Render(const Capture& capture, const Curves& curves) {
    return Render(capture, curves, capture);
}
// The capture rendered with `curves` as encoded R, G, B interleaved, to be looked at.
std::vector<float> RenderRgb(const Capture& capture, const Curves& curves);
// The slope of the transfer x g(x) over its last segment.
float SlopeAtWhite(const Curves& curves);

}  // namespace KorvelReference

#endif
