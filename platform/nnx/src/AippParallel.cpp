// The pre-processing of one run spread over OpenCV's threads. The device does this work in
// hardware beside the processor; on a workstation it would otherwise add a single core's time to
// every network run.
#include <algorithm>
#include <opencv2/core/utility.hpp>

#include "AippImage.h"

namespace nnx {
namespace {

// Below this a band's hand-off and its two first source rows cost more than its rows save.
constexpr size_t kMinRowsPerBand = 8;

size_t BandsFor(const AippSettings& settings) {
    const size_t rows = static_cast<size_t>(std::max(settings.outputHeight, 0));
    const size_t threads = static_cast<size_t>(std::max(cv::getNumThreads(), 1));
    return std::max<size_t>(std::min(threads, rows / kMinRowsPerBand), 1);
}

}  // namespace

void RunAipp(const AippSettings& settings, const NNTensorBuffer& image, AippScratch& scratch, float* out) {
    const AippTier tier = BestAippTier();
    const size_t bands = BandsFor(settings);
    PlanAipp(settings, image, bands, scratch);
    // Bands write disjoint output rows and read only the plan; each has its own row slots.
    cv::parallel_for_(
        cv::Range(0, static_cast<int>(bands)),
        [&](const cv::Range& range) {
            for (int band = range.start; band < range.end; ++band) {
                RunAippRows(tier, settings, image, scratch, scratch.bands[static_cast<size_t>(band)],
                            AippBandRows(settings, bands, static_cast<size_t>(band)), out);
            }
        },
        static_cast<double>(bands));
}

}  // namespace nnx
