/*
 * Paints line charts straight into a caller's OpenCV image. A Chart takes a rectangle of the
 * canvas, sets margins aside for text, and maps data values to pixels through ToPixel, which the
 * axes, markers, curves and dots share. Tick positions come from NiceStep, which picks a round
 * step, and from NiceTicks or WholeTicks, which list its multiples. Nothing is buffered, so later
 * calls paint over earlier ones: axes come first, then curves and markers, and the legend with its
 * filled white box last.
 */
#include "Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace KorvelSim {
namespace {

// Sizes for a 1600-pixel canvas shown in a 900-pixel window: text stays at about 8 pixels there.
constexpr int kLeftMargin = 112;
constexpr int kRightMargin = 20;
constexpr int kTopMargin = 52;
// Room under the plot for two rows of text: DrawAxes puts the tick numbers 28 pixels and the x
// label 62 pixels below the plot's edge, which leaves 16 for descenders. Change these numbers
// together.
constexpr int kBottomMargin = 78;
constexpr double kTickScale = 0.75;
constexpr double kTitleScale = 0.9;
constexpr double kAxisLabelScale = 0.75;
constexpr double kMarkerScale = 0.7;
constexpr double kLegendScale = 0.75;

// Measures with a stroke of 2, which is what PutLabel draws from scale 0.7 on; the scale constants
// above all reach that, so widths and drawn text agree.
int TextWidth(const std::string& text, double scale) {
    int baseline = 0;
    return cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, 2, &baseline).width;
}

// Six significant digits hide rounding noise, so 0.30000000000000004 prints as 0.3; values within
// 1e-9 of zero print as plain 0.
std::string TickText(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

}  // namespace

// Rounds span / target up to the next 1, 2 or 5 times a power of ten, so there are about as many
// parts as asked, or fewer. A span of 240 with target 8 gives raw 30 and power 10; 10 and 20 are
// too small, so the step is 50. An empty, negative or NaN span gives 1, which keeps log10 away
// from zero and the callers' divisions valid.
double NiceStep(double span, int target) {
    if (!(span > 0.0) || target < 1) {
        return 1.0;
    }
    const double raw = span / target;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        // The small tolerance keeps a raw step that lands a rounding error above a round value
        // from jumping to the next larger one.
        if (raw <= factor * power * 1.0000001) {
            return factor * power;
        }
    }
    return 10.0 * power;
}

std::vector<double> NiceTicks(double low, double high, int target) {
    const double step = NiceStep(high - low, target);
    std::vector<double> ticks;
    // Counts in whole multiples of the step instead of adding it up, so errors do not pile up
    // along the axis. The 1e-9 slack at both ends keeps a tick that sits on a limit when the
    // division or product is off in its last digits.
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1.0) {
        const double tick = k * step;
        ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0.0 : tick);  // no "-0"
    }
    return ticks;
}

std::vector<double> WholeTicks(double low, double high, int target) {
    // For a range of 0 to 5 with target 10, NiceStep gives 0.5; raising it to 1 yields the ticks
    // 0, 1, 2, 3, 4, 5. Steps above 1 from NiceStep are whole already.
    const double step = std::max(1.0, NiceStep(high - low, target));
    std::vector<double> ticks;
    for (double k = std::ceil(low / step - 1e-9); k * step <= high + 1e-9; k += 1.0) {
        ticks.push_back(k * step == 0.0 ? 0.0 : k * step);
    }
    return ticks;
}

cv::Scalar SeriesColor(size_t index) {
    static const cv::Scalar kColors[] = {
        {180, 119, 31}, {14, 127, 255},  {44, 160, 44},   {40, 39, 214},  {189, 103, 148},
        {75, 86, 140},  {194, 119, 227}, {127, 127, 127}, {34, 189, 188}, {207, 190, 23},
    };
    // Colours repeat after the tenth series: index 10 gets the colour of index 0.
    return kColors[index % (sizeof(kColors) / sizeof(kColors[0]))];
}

void PutLabel(cv::Mat& canvas, const std::string& text, cv::Point origin, double scale,
              const cv::Scalar& color) {
    // Strokes of two pixels from a middle size on, so that text survives the page's downscaling.
    cv::putText(canvas, text, origin, cv::FONT_HERSHEY_SIMPLEX, scale, color, scale >= 0.7 ? 2 : 1,
                cv::LINE_AA);
}

int LabelWidth(const std::string& text, double scale) { return TextWidth(text, scale); }

// Keeps a reference to the canvas, which must outlive the chart. A maximum that is not above its
// minimum is replaced by minimum + 1, so that ToPixel never divides by zero for a flat or empty
// range.
Chart::Chart(cv::Mat& canvas, cv::Rect frame, double xMin, double xMax, double yMin, double yMax)
    : mCanvas(canvas),
      mPlot(frame.x + kLeftMargin, frame.y + kTopMargin, frame.width - kLeftMargin - kRightMargin,
            frame.height - kTopMargin - kBottomMargin),
      mXMin(xMin),
      mXMax(xMax > xMin ? xMax : xMin + 1.0),
      mYMin(yMin),
      mYMax(yMax > yMin ? yMax : yMin + 1.0) {}

// Scales linearly into the plot area, with y flipped because image rows grow downwards. With a
// plot starting at x 112, 1468 wide, and an x range of 0 to 240, the value 120 lands on pixel 846.
// Values outside the range are not clamped and land outside the plot.
cv::Point Chart::ToPixel(cv::Point2d point) const {
    const double x = mPlot.x + (point.x - mXMin) / (mXMax - mXMin) * mPlot.width;
    const double y = mPlot.y + mPlot.height - (point.y - mYMin) / (mYMax - mYMin) * mPlot.height;
    return cv::Point(cvRound(x), cvRound(y));
}

void Chart::DrawAxes(const std::string& title, const std::string& xLabel, const std::string& yLabel,
                     int xTicks, int yTicks, bool wholeX, bool wholeY) {
    const cv::Scalar grid(225, 225, 225);
    const cv::Scalar axis(60, 60, 60);
    for (double value : wholeX ? WholeTicks(mXMin, mXMax, xTicks) : NiceTicks(mXMin, mXMax, xTicks)) {
        const cv::Point bottom = ToPixel({value, mYMin});
        cv::line(mCanvas, bottom, {bottom.x, mPlot.y}, grid, 1);
        const std::string text = TickText(value);
        PutLabel(mCanvas, text, {bottom.x - TextWidth(text, kTickScale) / 2, bottom.y + 28}, kTickScale);
    }
    for (double value : wholeY ? WholeTicks(mYMin, mYMax, yTicks) : NiceTicks(mYMin, mYMax, yTicks)) {
        const cv::Point left = ToPixel({mXMin, value});
        cv::line(mCanvas, left, {mPlot.x + mPlot.width, left.y}, grid, 1);
        const std::string text = TickText(value);
        PutLabel(mCanvas, text, {left.x - 8 - TextWidth(text, kTickScale), left.y + 8}, kTickScale);
    }
    // Drawn after the grid lines so that the frame stays on top where they meet it.
    cv::rectangle(mCanvas, mPlot, axis, 1);
    // The y label sits above the tick numbers; a long one pushes the title to the right.
    const int yLabelStart = mPlot.x - kLeftMargin + 6;
    const int yLabelEnd = yLabelStart + TextWidth(yLabel, kAxisLabelScale);
    // The title normally starts at the plot's left edge; both texts share one baseline, so it
    // moves to 20 pixels past the y label when that label reaches further.
    PutLabel(mCanvas, title, {std::max(mPlot.x, yLabelEnd + 20), mPlot.y - 16}, kTitleScale,
             cv::Scalar(0, 0, 0));
    PutLabel(
        mCanvas, xLabel,
        {mPlot.x + mPlot.width / 2 - TextWidth(xLabel, kAxisLabelScale) / 2, mPlot.y + mPlot.height + 62},
        kAxisLabelScale);
    PutLabel(mCanvas, yLabel, {yLabelStart, mPlot.y - 16}, kAxisLabelScale);
}

// Labels stack downwards by row, each MarkerLabelHeight tall: row 2 starts 50 pixels below the
// plot's top. The white box behind the text hides the grid and any curve drawn before it.
void Chart::VLine(double x, const cv::Scalar& color, const std::string& label, int row) {
    const cv::Point bottom = ToPixel({x, mYMin});
    cv::line(mCanvas, bottom, {bottom.x, mPlot.y}, color, 1, cv::LINE_AA);
    if (!label.empty()) {
        const int height = MarkerLabelHeight();
        const cv::Rect box(bottom.x + 2, mPlot.y + 2 + row * height, TextWidth(label, kMarkerScale) + 6,
                           height - 2);
        cv::rectangle(mCanvas, box, cv::Scalar(255, 255, 255), cv::FILLED);
        PutLabel(mCanvas, label, {box.x + 3, box.y + height - 7}, kMarkerScale, color);
    }
}

int Chart::MarkerLabelWidth(const std::string& label) { return TextWidth(label, kMarkerScale) + 8; }

void Chart::HLine(double y, const cv::Scalar& color, const std::string& label) {
    const cv::Point left = ToPixel({mXMin, y});
    cv::line(mCanvas, left, {mPlot.x + mPlot.width, left.y}, color, 1, cv::LINE_AA);
    if (!label.empty()) {
        const int width = TextWidth(label, kLegendScale);
        // On a white box at the left end, so that curves crossing it do not hide it.
        const cv::Rect box(mPlot.x + 4, left.y - 28, width + 10, 24);
        cv::rectangle(mCanvas, box, cv::Scalar(255, 255, 255), cv::FILLED);
        PutLabel(mCanvas, label, {box.x + 5, left.y - 9}, kLegendScale, color);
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
    // This header shares the canvas's pixels but ends at the plot's edges, so OpenCV clips curves
    // that leave the value range instead of drawing over the margins. The points must be shifted
    // to its own origin for that. The plot has to lie within the canvas, or taking the region
    // throws.
    cv::Mat plot = mCanvas(mPlot);
    for (cv::Point& pixel : pixels) {
        pixel -= mPlot.tl();
    }
    cv::polylines(plot, pixels, false, color, thickness, cv::LINE_AA);
}

// Drawn on the whole canvas, not clipped as Line is, so a dot on the plot's edge stays a full
// circle.
void Chart::Dot(cv::Point2d point, const cv::Scalar& color, int radius, bool filled) {
    cv::circle(mCanvas, ToPixel(point), radius, color, filled ? cv::FILLED : 1, cv::LINE_AA);
}

void Chart::Legend(const std::vector<std::pair<std::string, cv::Scalar>>& entries, bool bottom) {
    if (entries.empty()) {
        return;
    }
    const int rowHeight = 28;
    int textWidth = 0;
    for (const auto& entry : entries) {
        textWidth = std::max(textWidth, TextWidth(entry.first, kLegendScale));
    }
    // The box fits its longest entry: swatch, gap, text, margins.
    const int width = 8 + 28 + 8 + textWidth + 10;
    const int height = rowHeight * static_cast<int>(entries.size()) + 10;
    const cv::Rect box(mPlot.x + mPlot.width - width - 8,
                       bottom ? mPlot.y + mPlot.height - height - 8 : mPlot.y + 8, width, height);
    cv::rectangle(mCanvas, box, cv::Scalar(255, 255, 255), cv::FILLED);
    cv::rectangle(mCanvas, box, cv::Scalar(180, 180, 180), 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int y = box.y + 26 + rowHeight * static_cast<int>(i);
        // The swatch spans 8 to 36 pixels from the box's left edge and the text starts at 44;
        // these offsets match the parts summed up in the width above.
        cv::line(mCanvas, {box.x + 8, y - 8}, {box.x + 36, y - 8}, entries[i].second, 3, cv::LINE_AA);
        PutLabel(mCanvas, entries[i].first, {box.x + 44, y}, kLegendScale);
    }
    mLegendBox = box;
}

}  // namespace KorvelSim
