/*
 * Draws line charts straight into an OpenCV image. The constructor carves a plot area out of the
 * frame by taking off fixed margins, and ToPixel maps data values into that area; axes, markers,
 * curves and dots go through that mapping, while the legend is placed from the plot rectangle
 * alone. Nothing is kept for later: each call paints at once, so a later call covers an earlier
 * one. Draw the axes first, then curves and markers, and the legend last if it is to stay
 * readable.
 */
#include "Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace KorvelSim {
namespace {

// Pixels around the plot for tick numbers, title and axis labels. The offsets in DrawAxes, such as
// 58 and 64 to the left or 42 below, are chosen to fit inside these, so change them together.
constexpr int kLeftMargin = 70;
constexpr int kRightMargin = 20;
constexpr int kTopMargin = 36;
constexpr int kBottomMargin = 50;

// Prints up to six significant digits; a magnitude below 1e-9 prints as 0, so rounding noise does
// not show up as a long exponent.
std::string TickText(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

}  // namespace

// Rounds span / target up to the next 1, 2, 5 or 10 times a power of ten. A span of 65 with target
// 8 gives raw 8.125 and power 1, so the step is 10. An empty, negative or NaN span, or a target
// below 1, gives 1.
double NiceStep(double span, int target) {
    if (!(span > 0.0) || target < 1) {
        return 1.0;
    }
    const double raw = span / target;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        // The small slack keeps a raw step that equals a nice step except for rounding, such as
        // 0.2, from jumping to the next larger one.
        if (raw <= factor * power * 1.0000001) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

std::vector<double> NiceTicks(double low, double high, int target) {
    const double step = NiceStep(high - low, target);
    std::vector<double> ticks;
    // Ticks are whole multiples k of the step, not a running sum, so errors do not add up. The
    // 1e-9 slack keeps end values that rounding pushed just outside. For 0.3 to 1.0 with target 5
    // the step is 0.2, k starts at 2, and the ticks are 0.4, 0.6, 0.8 and 1.0.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1.0) {
        const double tick = k * step;
        ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0.0 : tick);  // no "-0"
    }
    return ticks;
}

cv::Scalar SeriesColor(size_t index) {
    static const cv::Scalar kColors[] = {
        {180, 119, 31}, {14, 127, 255},  {44, 160, 44},   {40, 39, 214},  {189, 103, 148},
        {75, 86, 140},  {194, 119, 227}, {127, 127, 127}, {34, 189, 188}, {207, 190, 23},
    };
    // The ten colours repeat: series 10 looks like series 0.
    return kColors[index % (sizeof(kColors) / sizeof(kColors[0]))];
}

void PutLabel(cv::Mat& canvas, const std::string& text, cv::Point origin, double scale,
              const cv::Scalar& color) {
    cv::putText(canvas, text, origin, cv::FONT_HERSHEY_SIMPLEX, scale, color, 1, cv::LINE_AA);
}

// Keeps a reference to the canvas, which must outlive the chart. The frame must be larger than the
// margins, 90 pixels across and 86 down. An empty or reversed range becomes 1.0 wide, so ToPixel
// does not divide by zero.
Chart::Chart(cv::Mat& canvas, cv::Rect frame, double xMin, double xMax, double yMin, double yMax)
    : mCanvas(canvas),
      mPlot(frame.x + kLeftMargin, frame.y + kTopMargin, frame.width - kLeftMargin - kRightMargin,
            frame.height - kTopMargin - kBottomMargin),
      mXMin(xMin),
      mXMax(xMax > xMin ? xMax : xMin + 1.0),
      mYMin(yMin),
      mYMax(yMax > yMin ? yMax : yMin + 1.0) {}

// Image rows grow downwards, so y is measured up from the bottom edge. With a plot at (70, 36) of
// 400 by 200 and ranges 0..64 and 0..1, the point (32, 0.25) lands on (270, 186). Values outside
// the ranges are not clamped and land outside the plot.
cv::Point Chart::ToPixel(cv::Point2d point) const {
    const double x = mPlot.x + (point.x - mXMin) / (mXMax - mXMin) * mPlot.width;
    const double y = mPlot.y + mPlot.height - (point.y - mYMin) / (mYMax - mYMin) * mPlot.height;
    return cv::Point(cvRound(x), cvRound(y));
}

void Chart::DrawAxes(const std::string& title, const std::string& xLabel, const std::string& yLabel,
                     int xTicks, int yTicks) {
    const cv::Scalar grid(225, 225, 225);
    const cv::Scalar axis(60, 60, 60);
    for (double value : NiceTicks(mXMin, mXMax, xTicks)) {
        const cv::Point bottom = ToPixel({value, mYMin});
        cv::line(mCanvas, bottom, {bottom.x, mPlot.y}, grid, 1);
        PutLabel(mCanvas, TickText(value), {bottom.x - 12, bottom.y + 20}, 0.42);
    }
    for (double value : NiceTicks(mYMin, mYMax, yTicks)) {
        const cv::Point left = ToPixel({mXMin, value});
        cv::line(mCanvas, left, {mPlot.x + mPlot.width, left.y}, grid, 1);
        PutLabel(mCanvas, TickText(value), {left.x - 58, left.y + 5}, 0.42);
    }
    cv::rectangle(mCanvas, mPlot, axis, 1);
    // The y label sits above the tick numbers; a long one pushes the title to the right.
    int baseline = 0;
    const int yLabelEnd =
        mPlot.x - 64 + cv::getTextSize(yLabel, cv::FONT_HERSHEY_SIMPLEX, 0.45, 1, &baseline).width;
    PutLabel(mCanvas, title, {std::max(mPlot.x, yLabelEnd + 16), mPlot.y - 12}, 0.6, cv::Scalar(0, 0, 0));
    PutLabel(mCanvas, xLabel, {mPlot.x + mPlot.width / 2 - 40, mPlot.y + mPlot.height + 42}, 0.5);
    PutLabel(mCanvas, yLabel, {mPlot.x - 64, mPlot.y - 12}, 0.45);
}

void Chart::VLine(double x, const cv::Scalar& color, const std::string& label) {
    const cv::Point bottom = ToPixel({x, mYMin});
    cv::line(mCanvas, bottom, {bottom.x, mPlot.y}, color, 1, cv::LINE_AA);
    if (!label.empty()) {
        PutLabel(mCanvas, label, {bottom.x + 2, mPlot.y + 12}, 0.35, color);
    }
}

void Chart::HLine(double y, const cv::Scalar& color, const std::string& label) {
    const cv::Point left = ToPixel({mXMin, y});
    cv::line(mCanvas, left, {mPlot.x + mPlot.width, left.y}, color, 1, cv::LINE_AA);
    if (!label.empty()) {
        int baseline = 0;
        const int width = cv::getTextSize(label, cv::FONT_HERSHEY_SIMPLEX, 0.42, 1, &baseline).width;
        // On a white box at the left end, so that curves crossing it do not hide it.
        const cv::Rect box(mPlot.x + 4, left.y - 19, width + 8, 16);
        cv::rectangle(mCanvas, box, cv::Scalar(255, 255, 255), cv::FILLED);
        PutLabel(mCanvas, label, {box.x + 4, left.y - 6}, 0.42, color);
    }
}

void Chart::Line(const std::vector<cv::Point2d>& points, const cv::Scalar& color, int thickness) {
    if (points.empty()) {
        return;
    }
    std::vector<cv::Point> pixels;
    pixels.reserve(points.size());
    for (const cv::Point2d& point : points) {
        pixels.push_back(ToPixel(point));
    }
    // This view shares the canvas's pixels, so the curve is clipped at the plot's edges instead of
    // running over the labels. Its origin is the plot's corner, hence the shift of each pixel
    // below.
    cv::Mat plot = mCanvas(mPlot);
    for (cv::Point& pixel : pixels) {
        pixel -= mPlot.tl();
    }
    cv::polylines(plot, pixels, false, color, thickness, cv::LINE_AA);
}

void Chart::Dot(cv::Point2d point, const cv::Scalar& color, int radius, bool filled) {
    cv::circle(mCanvas, ToPixel(point), radius, color, filled ? cv::FILLED : 1, cv::LINE_AA);
}

void Chart::Legend(const std::vector<std::pair<std::string, cv::Scalar>>& entries) {
    const int rowHeight = 18;
    const int width = 150;
    // The box sits in the plot's top right corner with a fixed width and grows by 18 pixels an
    // entry: three entries make it 62 high.
    const cv::Rect box(mPlot.x + mPlot.width - width - 8, mPlot.y + 8, width,
                       rowHeight * static_cast<int>(entries.size()) + 8);
    cv::rectangle(mCanvas, box, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::rectangle(mCanvas, box, cv::Scalar(180, 180, 180), 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int y = box.y + 16 + rowHeight * static_cast<int>(i);
        cv::line(mCanvas, {box.x + 8, y - 5}, {box.x + 30, y - 5}, entries[i].second, 2, cv::LINE_AA);
        PutLabel(mCanvas, entries[i].first, {box.x + 36, y}, 0.42);
    }
}

}  // namespace KorvelSim
