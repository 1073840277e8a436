/*
 * Compares two recorded runs, A and B, frame by frame and reports how far their tone and
 * saturation curves lie apart. CompareRuns reduces each pair of frames to its largest differences;
 * FormatAbSummary turns that list into text, and WriteAbCurves draws it as a picture. Both
 * consumers take the runs again along with the list and use a difference's frame number as an
 * index into them, so records must be numbered by their position, starting at 0.
 */
#include "AbCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <opencv2/imgproc.hpp>

#include "Chart.h"
#include "Plots.h"
#include "Previews.h"

namespace KorvelSim {
namespace {

constexpr double kGainDifferenceRange = 0.5;  // colour range of the difference map: -0.5 .. +0.5

// Returns the largest absolute difference between two curves of equal length, in units of scale.
// The index goes to where, which may be null; it is left untouched when the curves are equal, and
// the earliest point wins a tie.
template <size_t N>
double LargestDifference(const uint32_t (&a)[N], const uint32_t (&b)[N], double scale, int* where) {
    double largest = 0.0;
    for (size_t i = 0; i < N; ++i) {
        // Converting before subtracting avoids unsigned wraparound: 3 - 5 has to give -2, not
        // 4294967294.
        const double difference = std::fabs((static_cast<double>(a[i]) - b[i]) / scale);
        if (difference > largest) {
            largest = difference;
            if (where != nullptr) {
                *where = static_cast<int>(i);
            }
        }
    }
    return largest;
}

}  // namespace

std::vector<AbFrameDifference> CompareRuns(const std::vector<FrameRecord>& a,
                                           const std::vector<FrameRecord>& b) {
    std::vector<AbFrameDifference> differences;
    // Frames beyond the end of the shorter run have no partner and are left out.
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        AbFrameDifference difference;
        difference.frame = a[i].frame;
        difference.networkDiffers = a[i].netIndex != b[i].netIndex;
        // Curves are compared just when both runs report result 0. Otherwise the entry is still
        // appended, uncompared, so the list keeps one entry per frame pair.
        if (a[i].result == 0 && b[i].result == 0) {
            difference.compared = true;
            difference.tms =
                LargestDifference(a[i].curves.Tms, b[i].curves.Tms, kTmsScale, &difference.tmsPoint);
            difference.csp = LargestDifference(a[i].curves.Csp, b[i].curves.Csp, kColourScale, nullptr);
            difference.csn = LargestDifference(a[i].curves.Csn, b[i].curves.Csn, kColourScale, nullptr);
        }
        differences.push_back(difference);
    }
    return differences;
}

std::string FormatAbSummary(const std::vector<FrameRecord>& a, const std::vector<FrameRecord>& b,
                            const std::vector<AbFrameDifference>& differences) {
    size_t compared = 0;
    size_t differing = 0;
    size_t networkDiffers = 0;
    // Points into differences, which stays unchanged while the pointer is in use.
    const AbFrameDifference* largest = nullptr;
    double sumTms = 0.0;
    double largestCsp = 0.0;
    double largestCsn = 0.0;
    int firstDiffering = -1;
    // A new entry starts as {0, 0.0}, so it can be counted up and maximised directly. The map also
    // keeps the output sorted by network index.
    std::map<int, std::pair<size_t, double>> perNetwork;  // network of A -> frames differing, largest
    for (const AbFrameDifference& difference : differences) {
        networkDiffers += difference.networkDiffers ? 1 : 0;
        if (!difference.compared) {
            continue;
        }
        ++compared;
        sumTms += difference.tms;
        largestCsp = std::max(largestCsp, difference.csp);
        largestCsn = std::max(largestCsn, difference.csn);
        // A saturation difference alone is enough, so a network can be listed with differing
        // frames and a largest tone gain difference of 0.
        const bool differs = difference.tms > 0.0 || difference.csp > 0.0 || difference.csn > 0.0;
        if (differs) {
            ++differing;
            if (firstDiffering < 0) {
                firstDiffering = static_cast<int>(difference.frame);
            }
            auto& entry = perNetwork[a[difference.frame].netIndex];
            ++entry.first;
            entry.second = std::max(entry.second, difference.tms);
        }
        // The first compared frame is taken even with difference 0, so the pointer being set does
        // not mean that the runs differ; the value is tested again below.
        if (largest == nullptr || difference.tms > largest->tms) {
            largest = &difference;
        }
    }
    char line[256];
    std::string text = "A/B: " + std::to_string(differences.size()) + " frames, " + std::to_string(compared) +
                       " with curves in both runs, " + std::to_string(differing) + " differ";
    text += firstDiffering >= 0 ? " (first at frame " + std::to_string(firstDiffering) + ")\n" : "\n";
    // The point index divided by 64 is the input level, so point 32 is 0.5. The mean runs over
    // compared frames, equal ones included: per-frame maxima of 0, 0.2 and 0.4 give 0.2.
    if (largest != nullptr && largest->tms > 0.0) {
        std::snprintf(
            line, sizeof(line),
            "  tone gain: largest difference %.4f at frame %u, point %d (input level %.3f), mean of the "
            "per-frame largest %.4f\n",
            largest->tms, largest->frame, largest->tmsPoint, largest->tmsPoint / 64.0,
            compared > 0 ? sumTms / compared : 0.0);
        text += line;
    } else {
        text += "  tone gain: the same on every compared frame\n";
    }
    std::snprintf(line, sizeof(line), "  saturation: largest difference Csp %.4f, Csn %.4f\n", largestCsp,
                  largestCsn);
    text += line;
    for (const auto& [network, entry] : perNetwork) {
        std::snprintf(line, sizeof(line),
                      "  on net%d (run A): %zu frames differ, largest tone gain difference %.4f\n", network,
                      entry.first, entry.second);
        text += line;
    }
    text += "  frames where the runs chose different networks: " + std::to_string(networkDiffers) + "\n";
    (void)b;
    return text;
}

bool WriteAbCurves(const std::string& path, const std::vector<FrameRecord>& a,
                   const std::vector<FrameRecord>& b, const std::vector<AbFrameDifference>& differences,
                   std::string& error) {
    // At least one column, because an empty map could not be resized and the charts would get a
    // frame axis of zero length.
    const int frames = static_cast<int>(std::max<size_t>(1, differences.size()));
    // Two charts of 1480 x 500 are stacked here; the 120 pixels left on the right hold the colour
    // labels.
    cv::Mat canvas(1000, 1600, CV_8UC3, cv::Scalar(255, 255, 255));
    // The map: gain B - A per frame and curve point, blue below, red above, white equal.
    cv::Mat map(65, frames, CV_8UC3, cv::Scalar(160, 160, 160));
    for (const AbFrameDifference& difference : differences) {
        if (!difference.compared) {
            continue;
        }
        for (int point = 0; point < 65; ++point) {
            const double delta = (static_cast<double>(b[difference.frame].curves.Tms[point]) -
                                  a[difference.frame].curves.Tms[point]) /
                                 kTmsScale;
            // A difference of 0.125 gives t = 0.25 and fade 191, a pale tint; from 0.5 upwards
            // fade is 0 and the colour is full.
            const double t = std::min(1.0, std::fabs(delta) / kGainDifferenceRange);
            const uint8_t fade = cv::saturate_cast<uint8_t>(255.0 * (1.0 - t));
            // Image rows count downwards, so 64 - point puts input level 0 at the bottom. Colours
            // are in blue, green, red order.
            map.at<cv::Vec3b>(64 - point, static_cast<int>(difference.frame)) =
                delta >= 0 ? cv::Vec3b(fade, fade, 255) : cv::Vec3b(255, fade, fade);
        }
    }
    Chart mapChart(canvas, {0, 0, 1480, 500}, 0.0, frames, 0.0, 1.0);
    cv::Mat resized;
    // Nearest-neighbour scaling keeps the cells in their own colours instead of blending
    // neighbouring frames or the grey of uncompared ones. The target size has to match the plot
    // area for the copy into the canvas.
    cv::resize(map, resized, mapChart.PlotArea().size(), 0, 0, cv::INTER_NEAREST);
    resized.copyTo(canvas(mapChart.PlotArea()));
    // Drawn after the copy, which would otherwise paint over anything inside the plot area.
    mapChart.DrawAxes("tone gain B - A over time (red: B higher, blue: B lower; grey: no curves in one run)",
                      "frame", "input level", 10, 4);
    PutLabel(canvas, "B - A", {1496, 24}, 0.45);
    PutLabel(canvas, "+0.5 red", {1496, 60}, 0.42);
    PutLabel(canvas, "0 white", {1496, 90}, 0.42);
    PutLabel(canvas, "-0.5 blue", {1496, 120}, 0.42);

    double largest = 0.0;
    for (const AbFrameDifference& difference : differences) {
        largest = std::max({largest, difference.tms, difference.csp, difference.csn});
    }
    // The lower bound of 0.001 keeps the step usable when the runs are identical.
    const double step = NiceStep(std::max(largest, 1e-3), 4);
    // Rounds the axis up to a whole step: with step 0.1 a largest value of 0.23 gives 0.3.
    // Identical runs get one step, not an empty range.
    const double top = std::max(step, std::ceil(largest / step) * step);
    Chart lines(canvas, {0, 500, 1480, 500}, 0.0, frames, 0.0, top);
    lines.DrawAxes("largest difference per frame", "frame", "|B - A|", 10, 4);
    std::vector<cv::Point2d> tms;
    std::vector<cv::Point2d> csp;
    std::vector<cv::Point2d> csn;
    for (const AbFrameDifference& difference : differences) {
        // Marked before the check for curves, so a network change also shows on frames that could
        // not be compared.
        if (difference.networkDiffers) {
            lines.VLine(difference.frame, cv::Scalar(160, 60, 150), "");
        }
        if (!difference.compared) {
            continue;
        }
        // Frame n fills the map column from n to n + 1, so its point sits in the middle, in line
        // with the map above.
        const double x = difference.frame + 0.5;
        tms.emplace_back(x, difference.tms);
        csp.emplace_back(x, difference.csp);
        csn.emplace_back(x, difference.csn);
    }
    lines.Line(tms, SeriesColor(0));
    lines.Line(csp, SeriesColor(1));
    lines.Line(csn, SeriesColor(2));
    lines.Legend({{"tone gain", SeriesColor(0)},
                  {"Csp", SeriesColor(1)},
                  {"Csn", SeriesColor(2)},
                  {"networks differ", cv::Scalar(160, 60, 150)}});
    return SavePicture(path, canvas, error);
}

}  // namespace KorvelSim
