/*
 * Draws the frame records of a run as PNG charts: tone and saturation curves of selected frames, a
 * gain map over time, and time plots of network, period, filter weight and input metadata. The
 * curve writers pick frames with SelectCurveFrames and draw two panels through DrawCurvePanel,
 * with either fixed or fitted axes. The time plots take their vertical change lines from
 * ChangeMarkers and draw them with DrawMarkers. Each writer builds its own canvas from the
 * records, which stay unchanged, and ends in Save, whose result it returns.
 */
#include "Plots.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Chart.h"

namespace KorvelSim {
namespace {

// Upper limit of curves in one panel; fewer are drawn when fewer frames succeeded.
constexpr size_t kCurveFrames = 8;
const cv::Scalar kWhite(255, 255, 255);
// Colours are in OpenCV's blue, green, red order, so this one is a purple and the next an orange.
const cv::Scalar kNetworkMarker(160, 60, 150);
const cv::Scalar kPeriodMarker(20, 140, 230);
// Teal: red is kept for refused frames.
const cv::Scalar kExposureMarker(150, 120, 0);
// Time plots share this width, so that their frame axes line up one above the other; the rest of
// the canvas holds colour bars.
constexpr int kTimeChartWidth = 1480;

// Expects the markers in frame order, as ChangeMarkers returns them, because a row remembers only
// where its last label ended. With labels 40 pixels wide at x = 100, 120, 130 and 135, the first
// three take rows 0, 1 and 2 and the fourth goes without; one at 141 fits into row 0 again.
void DrawMarkers(Chart& chart, const std::vector<ChangeMarker>& markers, bool labels) {
    // Labels go into the first of three rows where they clear the one before; a label that fits
    // in none is left out (its line stays), so that labels never print over each other.
    constexpr int kRows = 3;
    // INT_MIN marks a row as empty, so that the first label fits even at the left edge.
    int rowEnd[kRows] = {INT_MIN, INT_MIN, INT_MIN};
    for (const ChangeMarker& marker : markers) {
        const cv::Scalar color = marker.kind == ChangeMarker::NETWORK  ? kNetworkMarker
                                 : marker.kind == ChangeMarker::PERIOD ? kPeriodMarker
                                                                       : kExposureMarker;
        int row = -1;
        // Only the x pixel is used; the 0.0 just fills the point's other coordinate.
        const int x = chart.ToPixel({static_cast<double>(marker.frame), 0.0}).x;
        if (labels) {
            for (int r = 0; r < kRows && row < 0; ++r) {
                if (x > rowEnd[r]) {
                    row = r;
                }
            }
        }
        if (row >= 0) {
            rowEnd[row] = x + Chart::MarkerLabelWidth(marker.label);
        }
        // Row is -1 when no label is drawn; max keeps the row argument valid for the empty text.
        chart.VLine(marker.frame, color, row >= 0 ? marker.label : std::string(), std::max(0, row));
    }
}

// imwrite can fail by returning false or by throwing, for instance on an unknown extension; both
// end in the same message, so callers need not catch anything.
bool Save(const std::string& path, const cv::Mat& image, std::string& error) {
    bool ok = false;
    try {
        ok = cv::imwrite(path, image);
    } catch (const cv::Exception&) {
        ok = false;
    }
    if (!ok) {
        error = "cannot write " + path;
    }
    return ok;
}

// Spreads the N values evenly over inputs 0 to 1: value 32 of a 65-value curve sits at 0.5. With
// `transfer` the gain is multiplied by the input, so gain 2 at input 0.5 gives output 1.0.
template <size_t N>
std::vector<cv::Point2d> CurvePoints(const uint32_t (&values)[N], double scale, bool transfer) {
    std::vector<cv::Point2d> points;
    for (size_t i = 0; i < N; ++i) {
        const double x = static_cast<double>(i) / (N - 1);
        const double value = values[i] / scale;
        points.emplace_back(x, transfer ? x * value : value);
    }
    return points;
}

// Rounds an axis limit up to a whole number of steps: 1.7 with a step of 0.5 becomes 2.0. The
// small 1e-9 keeps a value that is already a multiple from moving up a step through rounding
// noise, and max keeps the limit from falling below one step.
double NiceCeiling(double value) {
    const double step = NiceStep(value, 4);
    return std::max(step, std::ceil(value / step - 1e-9) * step);
}

// `chosen` holds indexes into `records`, not frame numbers. Colours go by position in `chosen`,
// the same rule DrawCurvePanel uses for its lines, so both must walk the list in the same order.
std::vector<std::pair<std::string, cv::Scalar>> FrameLegend(const std::vector<FrameRecord>& records,
                                                            const std::vector<size_t>& chosen) {
    std::vector<std::pair<std::string, cv::Scalar>> legend;
    for (size_t i = 0; i < chosen.size(); ++i) {
        const FrameRecord& record = records[chosen[i]];
        legend.emplace_back(
            "frame " + std::to_string(record.frame) + " net " + std::to_string(record.netIndex),
            SeriesColor(i));
    }
    return legend;
}

// The curve is passed as a pointer to a member array, which lets N be deduced and one function
// draw curves of different lengths. `transfer` plots input times gain instead of the stored value
// and swaps the horizontal reference line for a diagonal.
template <size_t N>
void DrawCurvePanel(cv::Mat& canvas, cv::Rect frame, const std::vector<FrameRecord>& records,
                    const std::vector<size_t>& chosen, const uint32_t (KorvelLtmCurves::*curve)[N],
                    double scale, bool transfer, double yMin, double yMax, const std::string& title,
                    const std::string& yLabel) {
    Chart chart(canvas, frame, 0.0, 1.0, yMin, yMax);
    chart.DrawAxes(title, "input level", yLabel, 8, 8);
    if (transfer) {
        // The diagonal is output equal to input, which is what gain 1 looks like in a transfer
        // panel.
        chart.Line({{0.0, 0.0}, {1.0, 1.0}}, cv::Scalar(190, 190, 190), 1);
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        chart.Line(CurvePoints(records[chosen[i]].curves.*curve, scale, transfer), SeriesColor(i));
    }
    // The reference lines go on top, so that their labels stay readable.
    if (!transfer && scale == kColourScale) {
        // The scale tells colour curves from tone curves. Comparing doubles exactly works because
        // the callers pass the constant itself, not a computed value.
        chart.HLine(kSaturationNeutral, cv::Scalar(90, 90, 90), "1.5 = neutral (below: less saturation)");
    } else if (!transfer) {
        chart.HLine(1.0, cv::Scalar(150, 150, 150), "gain 1");
    }
    chart.Legend(FrameLegend(records, chosen), transfer);
}

}  // namespace

// Lists the changes in record order; one frame can get up to three markers, one of each kind. The
// first known network or period sets the baseline and gives no marker.
std::vector<ChangeMarker> ChangeMarkers(const std::vector<FrameRecord>& records) {
    std::vector<ChangeMarker> markers;
    int lastNetwork = -1;
    int lastPeriod = -1;
    for (size_t i = 0; i < records.size(); ++i) {
        const FrameRecord& record = records[i];
        // Negative means no value and leaves the last known one in place: networks 2, -1, 2 give
        // no marker, while 2, -1, 3 give one at the third record.
        if (record.netIndex >= 0) {
            if (lastNetwork >= 0 && record.netIndex != lastNetwork) {
                markers.push_back(
                    {record.frame, ChangeMarker::NETWORK, "net" + std::to_string(record.netIndex)});
            }
            lastNetwork = record.netIndex;
        }
        if (record.period >= 0) {
            if (lastPeriod >= 0 && record.period != lastPeriod) {
                markers.push_back({record.frame, ChangeMarker::PERIOD, "p" + std::to_string(record.period)});
            }
            lastPeriod = record.period;
        }
        // Unlike network and period, exposure is compared with the record directly before. The
        // steps are in EV, so expo going from 1000 to 2000 counts as 1, and so does going back. A
        // zero on either side has no logarithm and counts as no step.
        if (i > 0) {
            const FrameRecord& before = records[i - 1];
            // Only jumps: a sweep that moves the exposure a little every frame is steady.
            const double expoStep = before.expo > 0 && record.expo > 0
                                        ? std::fabs(std::log2(static_cast<double>(record.expo) / before.expo))
                                        : 0.0;
            const double gainStep = before.exposureGain > 0.0 && record.exposureGain > 0.0
                                        ? std::fabs(std::log2(record.exposureGain / before.exposureGain))
                                        : 0.0;
            // Either cause is enough, and both together still give a single marker.
            if (expoStep > kExposureJumpEv || gainStep > kExposureJumpEv) {
                markers.push_back({record.frame, ChangeMarker::EXPOSURE, "exp"});
            }
        }
    }
    return markers;
}

// Returns indexes of successful records in ascending order: all of them if they fit, otherwise the
// middle one of each of `count` equal slices.
std::vector<size_t> SelectCurveFrames(const std::vector<FrameRecord>& records, size_t count) {
    std::vector<size_t> good;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].result == 0) {
            good.push_back(i);
        }
    }
    if (good.size() <= count) {
        return good;
    }
    std::vector<size_t> chosen;
    for (size_t k = 0; k < count; ++k) {
        // With 100 good records and a count of 8 the positions are 6, 18, 31 and so on up to 93.
        // As there are more records than slices here, no position repeats, and the last stays
        // below the size.
        chosen.push_back(good[(2 * k + 1) * good.size() / (2 * count)]);
    }
    return chosen;
}

// The axis limits are constants, so that pictures of different runs can be compared directly. Both
// panels show the same frames from the same gain values.
bool WriteToneCurves(const std::string& path, const std::vector<FrameRecord>& records, std::string& error) {
    cv::Mat canvas(720, 1600, CV_8UC3, kWhite);
    const std::vector<size_t> chosen = SelectCurveFrames(records, kCurveFrames);
    DrawCurvePanel(canvas, {0, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Tms, kTmsScale, false, 0.0,
                   kGainAxisMax, "tone curve: gain (Tms / 4095.875)", "gain");
    DrawCurvePanel(canvas, {800, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Tms, kTmsScale, true, 0.0,
                   kTransferAxisMax, "transfer: output = input x gain", "output");
    return Save(path, canvas, error);
}

// The range of the chosen frames' curve values (transfer: input x gain), with a margin, so that
// small differences fill the panel.
template <size_t N>
std::pair<double, double> CurveRange(const std::vector<FrameRecord>& records,
                                     const std::vector<size_t>& chosen,
                                     const uint32_t (KorvelLtmCurves::*curve)[N], double scale,
                                     bool transfer) {
    // Any real point replaces both start values, so low stays above high only if no frame was
    // chosen; the plain 0 to 1 range is then used.
    double low = 1e300;
    double high = -1e300;
    for (size_t index : chosen) {
        for (const cv::Point2d& point : CurvePoints(records[index].curves.*curve, scale, transfer)) {
            low = std::min(low, point.y);
            high = std::max(high, point.y);
        }
    }
    if (low > high) {
        return {0.0, 1.0};
    }
    // The margin is 8% of the span but at least 0.02, which keeps the axis from collapsing for a
    // flat curve: a constant 1.0 gives 0.98 to 1.02, while 0.5 to 1.5 gives 0.42 to 1.58.
    const double margin = std::max(0.02, 0.08 * (high - low));
    return {low - margin, high + margin};
}

// The ranges come from the same chosen frames that are drawn, so no curve leaves its panel. Each
// panel has its own range, so heights cannot be compared between the two.
bool WriteToneCurvesAuto(const std::string& path, const std::vector<FrameRecord>& records,
                         std::string& error) {
    cv::Mat canvas(720, 1600, CV_8UC3, kWhite);
    const std::vector<size_t> chosen = SelectCurveFrames(records, kCurveFrames);
    const auto gain = CurveRange(records, chosen, &KorvelLtmCurves::Tms, kTmsScale, false);
    const auto transfer = CurveRange(records, chosen, &KorvelLtmCurves::Tms, kTmsScale, true);
    DrawCurvePanel(canvas, {0, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Tms, kTmsScale, false,
                   gain.first, gain.second, "gain, auto-scaled", "gain");
    DrawCurvePanel(canvas, {800, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Tms, kTmsScale, true,
                   transfer.first, transfer.second, "transfer, auto-scaled", "output");
    return Save(path, canvas, error);
}

// Csp and Csn are scaled separately, so a similar height in the two panels does not mean a similar
// value.
bool WriteSaturationCurvesAuto(const std::string& path, const std::vector<FrameRecord>& records,
                               std::string& error) {
    cv::Mat canvas(720, 1600, CV_8UC3, kWhite);
    const std::vector<size_t> chosen = SelectCurveFrames(records, kCurveFrames);
    const auto csp = CurveRange(records, chosen, &KorvelLtmCurves::Csp, kColourScale, false);
    const auto csn = CurveRange(records, chosen, &KorvelLtmCurves::Csn, kColourScale, false);
    DrawCurvePanel(canvas, {0, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Csp, kColourScale, false,
                   csp.first, csp.second, "Csp, auto-scaled", "value");
    DrawCurvePanel(canvas, {800, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Csn, kColourScale, false,
                   csn.first, csn.second, "Csn, auto-scaled", "value");
    return Save(path, canvas, error);
}

// Uses the same fixed range for both panels, which makes Csp and Csn comparable with each other
// and between runs.
bool WriteSaturationCurves(const std::string& path, const std::vector<FrameRecord>& records,
                           std::string& error) {
    cv::Mat canvas(720, 1600, CV_8UC3, kWhite);
    const std::vector<size_t> chosen = SelectCurveFrames(records, kCurveFrames);
    DrawCurvePanel(canvas, {0, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Csp, kColourScale, false,
                   kSaturationAxisMin, kSaturationAxisMax, "saturation curve Csp (/ 255.75)", "value");
    DrawCurvePanel(canvas, {800, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Csn, kColourScale, false,
                   kSaturationAxisMin, kSaturationAxisMax, "saturation curve Csn (/ 255.75)", "value");
    return Save(path, canvas, error);
}

// Builds a small image with one column per record and one row per curve point, colours it and
// stretches it over the plot area. Columns go by position and markers by frame number, so the two
// line up when frames are numbered from 0 without gaps.
bool WriteToneMap(const std::string& path, const std::vector<FrameRecord>& records, std::string& error) {
    // At least one column, because an image without columns cannot be coloured or resized.
    const int frames = static_cast<int>(std::max<size_t>(1, records.size()));
    // The same colours mean the same gain in every run.
    const double low = 0.0;
    const double high = kGainAxisMax;
    cv::Mat levels(65, frames, CV_8UC1, cv::Scalar(0));
    for (int col = 0; col < static_cast<int>(records.size()); ++col) {
        for (int point = 0; point < 65; ++point) {
            const double gain = records[col].curves.Tms[point] / kTmsScale;
            // Row 0 is the top of an image, so point 0 goes to row 64 to put input level 0 at the
            // bottom. Gains beyond the range are clamped to the end colours.
            levels.at<uint8_t>(64 - point, col) =
                cv::saturate_cast<uint8_t>(255.0 * (gain - low) / (high - low));
        }
    }
    cv::Mat colored;
    cv::applyColorMap(levels, colored, cv::COLORMAP_VIRIDIS);
    // Has to follow the colour map, which would turn a grey level into one of its own colours.
    for (int col = 0; col < static_cast<int>(records.size()); ++col) {
        if (records[col].result != 0) {
            colored.col(col).setTo(cv::Scalar(160, 160, 160));
        }
    }
    cv::Mat canvas(560, 1600, CV_8UC3, kWhite);
    Chart chart(canvas, {0, 0, kTimeChartWidth, 560}, 0.0, frames, 0.0, 1.0);
    cv::Mat resized;
    // Nearest neighbour keeps the colours of neighbouring frames and levels unmixed, so the
    // picture shows no gain that was not in a curve.
    cv::resize(colored, resized, chart.PlotArea().size(), 0, 0, cv::INTER_NEAREST);
    resized.copyTo(canvas(chart.PlotArea()));
    // Axes and markers come after the image, which would otherwise cover them.
    chart.DrawAxes("tone gain over time (grey: refused; lines: network, period, exposure changes)", "frame",
                   "input level", 10, 4, true);
    DrawMarkers(chart, ChangeMarkers(records), false);

    // Colour bar with the gain range.
    const cv::Rect bar(1500, chart.PlotArea().y, 24, chart.PlotArea().height);  // labels end by 1600
    cv::Mat ramp(256, 1, CV_8UC1);
    for (int i = 0; i < 256; ++i) {
        // Counts down from the top, so that the highest gain is at the upper end, as on the bar's
        // tick scale.
        ramp.at<uint8_t>(i, 0) = static_cast<uint8_t>(255 - i);
    }
    cv::Mat rampColored;
    cv::applyColorMap(ramp, rampColored, cv::COLORMAP_VIRIDIS);
    cv::resize(rampColored, resized, bar.size(), 0, 0, cv::INTER_LINEAR);
    resized.copyTo(canvas(bar));
    for (double tick : NiceTicks(low, high, 6)) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", tick);
        // Measured up from the lower edge: a tick halfway through the range lands half the bar's
        // height above it.
        const int y =
            bar.y + bar.height - static_cast<int>(std::lround((tick - low) / (high - low) * bar.height));
        cv::line(canvas, {bar.x + bar.width, y}, {bar.x + bar.width + 4, y}, cv::Scalar(60, 60, 60), 1);
        PutLabel(canvas, text, {bar.x + 30, y + 8}, 0.7);
    }
    PutLabel(canvas, "gain", {bar.x - 4, bar.y - 16}, 0.7);
    return Save(path, canvas, error);
}

bool WritePeriodNetwork(const std::string& path, const std::vector<FrameRecord>& records,
                        std::string& error) {
    // An empty run still gets an axis one frame long, as a zero range could not be mapped to
    // pixels.
    const double frames = static_cast<double>(std::max<size_t>(1, records.size()));
    cv::Mat canvas(900, 1600, CV_8UC3, kWhite);

    // The half unit at both ends keeps the dots of networks 0 to 4 off the frame and leaves room
    // for the refused-frame dots at -0.3.
    Chart network(canvas, {0, 0, kTimeChartWidth, 300}, 0.0, frames, -0.5, 4.5);
    network.DrawAxes("network per frame (filled: the network ran; red: refused frame)", "frame", "network",
                     10, 5, true, true);
    Chart period(canvas, {0, 300, kTimeChartWidth, 300}, 0.0, frames, 0.0, 9.0);
    period.DrawAxes("run period (frames)", "frame", "period", 10, 5, true, true);
    Chart weight(canvas, {0, 600, kTimeChartWidth, 300}, 0.0, frames, 0.0, 1.0);
    weight.DrawAxes("filter weight", "frame", "weight", 10, 5, true);
    const std::vector<ChangeMarker> markers = ChangeMarkers(records);
    // Labels appear in the top chart alone; the lines below share its x axis and can be read from
    // there.
    DrawMarkers(network, markers, true);
    DrawMarkers(period, markers, false);
    DrawMarkers(weight, markers, false);

    std::vector<cv::Point2d> periodSteps;
    std::vector<cv::Point2d> weightSteps;
    for (const FrameRecord& record : records) {
        const double x = record.frame;
        if (record.netIndex >= 0) {
            // The dot sits in the middle of the frame's slot, which runs from x to x + 1, so it
            // stays clear of a marker line at x.
            network.Dot({x + 0.5, static_cast<double>(record.netIndex)}, SeriesColor(0), 3,
                        record.networkRan);
        }
        if (record.result != 0) {
            network.Dot({x + 0.5, -0.3}, cv::Scalar(40, 39, 214), 3, true);
        }
        if (record.period >= 0) {
            // Two points per frame draw a flat step with a vertical jump at the change. A frame
            // without a value adds no points, so the line runs on to the next known one.
            periodSteps.emplace_back(x, record.period);
            periodSteps.emplace_back(x + 1.0, record.period);
        }
        if (record.weight >= 0.0f) {
            weightSteps.emplace_back(x, record.weight);
            weightSteps.emplace_back(x + 1.0, record.weight);
        }
    }
    period.Line(periodSteps, SeriesColor(1));
    weight.Line(weightSteps, SeriesColor(2));
    return Save(path, canvas, error);
}

// Goes over the records twice: first for the axis limits, then for the lines, since a chart needs
// its range when it is built.
bool WriteMetadataPlot(const std::string& path, const std::vector<FrameRecord>& records, std::string& error) {
    const double frames = static_cast<double>(std::max<size_t>(1, records.size()));
    // The start values give each axis some height when the data is all zero, and keep 0 within the
    // aeLV range.
    double expoMax = 1.0;
    double aeLvMin = 0.0;
    double aeLvMax = 1.0;
    double zoomMax = 1.0;
    double facesMax = 1.0;
    for (const FrameRecord& record : records) {
        expoMax = std::max(expoMax, static_cast<double>(record.expo));
        aeLvMin = std::min(aeLvMin, static_cast<double>(record.aeLV));
        aeLvMax = std::max(aeLvMax, static_cast<double>(record.aeLV));
        zoomMax = std::max(zoomMax, static_cast<double>(record.zoomRatio));
        // A faceNum above 10 stands for a missing result. It counts as 0 here, since a huge value
        // would flatten the real counts.
        facesMax = std::max(facesMax, record.faceNum <= 10 ? static_cast<double>(record.faceNum) : 0.0);
    }
    constexpr int kPanel = 300;
    cv::Mat canvas(4 * kPanel, 1600, CV_8UC3, kWhite);
    Chart expo(canvas, {0, 0, kTimeChartWidth, kPanel}, 0.0, frames, 0.0, NiceCeiling(expoMax));
    expo.DrawAxes("expo (exposure handed to the library)", "frame", "expo", 10, 4, true);
    // Negating twice rounds the lower limit away from zero: -3.2 with a step of 1 becomes -4.
    Chart aeLv(canvas, {0, kPanel, kTimeChartWidth, kPanel}, 0.0, frames, -NiceCeiling(-aeLvMin),
               NiceCeiling(aeLvMax));
    aeLv.DrawAxes("aeLV", "frame", "aeLV", 10, 4, true);
    Chart faces(canvas, {0, 2 * kPanel, kTimeChartWidth, kPanel}, 0.0, frames, 0.0, NiceCeiling(facesMax));
    faces.DrawAxes("faces (faceNum; red: the detector gave no result)", "frame", "faces", 10, 4, true, true);
    Chart zoom(canvas, {0, 3 * kPanel, kTimeChartWidth, kPanel}, 0.0, frames, 0.0, NiceCeiling(zoomMax));
    zoom.DrawAxes("zoomRatio (faces count below 20)", "frame", "zoom", 10, 4, true);
    // Skipped for smaller zooms, where the line would lie above all the data.
    if (zoomMax >= 20.0) {
        zoom.HLine(20.0, cv::Scalar(120, 120, 120), "20");
    }
    std::vector<cv::Point2d> expoSteps;
    std::vector<cv::Point2d> aeLvSteps;
    std::vector<cv::Point2d> faceSteps;
    std::vector<cv::Point2d> zoomSteps;
    for (const FrameRecord& record : records) {
        const double x = record.frame;
        auto step = [x](std::vector<cv::Point2d>& steps, double value) {
            steps.emplace_back(x, value);
            steps.emplace_back(x + 1.0, value);
        };
        step(expoSteps, record.expo);
        step(aeLvSteps, record.aeLV);
        step(zoomSteps, record.zoomRatio);
        if (record.faceNum <= 10) {
            step(faceSteps, record.faceNum);
        } else {
            // Marks the missing result on the zero line and adds no step, so the faces line joins
            // the known frames on either side.
            faces.Dot({x + 0.5, 0.0}, cv::Scalar(40, 39, 214), 2, true);
        }
    }
    expo.Line(expoSteps, SeriesColor(0));
    aeLv.Line(aeLvSteps, SeriesColor(1));
    faces.Line(faceSteps, SeriesColor(2));
    zoom.Line(zoomSteps, SeriesColor(4));
    const std::vector<ChangeMarker> markers = ChangeMarkers(records);
    // Only the top panel carries labels, as in WritePeriodNetwork; the markers are computed once
    // and shared by all four.
    DrawMarkers(expo, markers, true);
    for (Chart* chart : {&aeLv, &faces, &zoom}) {
        DrawMarkers(*chart, markers, false);
    }
    return Save(path, canvas, error);
}

}  // namespace KorvelSim
