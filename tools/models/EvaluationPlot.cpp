/*
 * Draws charts in a grid on one canvas and writes it as an image. WritePanels sizes the canvas
 * from the number of panels, gives each one a cell of fixed size below the heading and passes it
 * to DrawPanel, which maps data values to pixels inside the cell's margins. Later strokes cover
 * earlier ones, so the grid lies beneath the series, and the titles and the legend come last.
 */
#include "EvaluationPlot.h"

#include <algorithm>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace KorvelEval {
namespace {

constexpr int kPanelWidth = 560;
constexpr int kPanelHeight = 380;
constexpr int kHeadingHeight = 40;
constexpr int kMarginLeft = 64;
constexpr int kMarginRight = 16;
constexpr int kMarginTop = 34;
constexpr int kMarginBottom = 44;
const cv::Scalar kInk(40, 40, 40);
const cv::Scalar kGrid(225, 225, 225);
const cv::Scalar kGuide(60, 60, 200);

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3g", value);
    return text;
}

void DrawPanel(cv::Mat& canvas, const cv::Rect& area, const Panel& panel) {
    // The margins leave 480 x 302 pixels of a 560 x 380 cell for the plot; tick numbers, the title
    // and the x label go outside it.
    const cv::Rect plot(area.x + kMarginLeft, area.y + kMarginTop, area.width - kMarginLeft - kMarginRight,
                        area.height - kMarginTop - kMarginBottom);
    auto toPixel = [&](double x, double y) {
        // The lower bound on the range avoids a division by zero when a panel's minimum and
        // maximum are equal.
        const double u = (x - panel.xMin) / std::max(1e-12, panel.xMax - panel.xMin);
        const double v = (y - panel.yMin) / std::max(1e-12, panel.yMax - panel.yMin);
        // Values outside the range are held 2 % beyond the frame, at most 9 pixels to the side, so
        // a curve that leaves the plot runs along its edge and does not cross into the
        // neighbouring panel.
        const double cu = std::clamp(u, -0.02, 1.02);
        // This local does not get in the way of cv::Point below, because a name before :: is
        // looked up among namespaces and types only.
        const double cv = std::clamp(v, -0.02, 1.02);
        return cv::Point(plot.x + static_cast<int>(cu * plot.width),
                         plot.y + plot.height - static_cast<int>(cv * plot.height));
    };
    // Five lines each way, at the quarters of the range, both ends included.
    for (int k = 0; k <= 4; ++k) {
        const double gy = panel.yMin + (panel.yMax - panel.yMin) * k / 4.0;
        const double gx = panel.xMin + (panel.xMax - panel.xMin) * k / 4.0;
        cv::line(canvas, toPixel(panel.xMin, gy), toPixel(panel.xMax, gy), kGrid, 1);
        cv::line(canvas, toPixel(gx, panel.yMin), toPixel(gx, panel.yMax), kGrid, 1);
        cv::putText(canvas, Number(gy), cv::Point(area.x + 4, toPixel(panel.xMin, gy).y + 4),
                    cv::FONT_HERSHEY_SIMPLEX, 0.38, kInk, 1, cv::LINE_AA);
        cv::putText(canvas, Number(gx), cv::Point(toPixel(gx, panel.yMin).x - 10, plot.y + plot.height + 16),
                    cv::FONT_HERSHEY_SIMPLEX, 0.38, kInk, 1, cv::LINE_AA);
    }
    cv::rectangle(canvas, plot, kInk, 1);
    for (double guide : panel.yGuides) {
        const cv::Point a = toPixel(panel.xMin, guide);
        const cv::Point b = toPixel(panel.xMax, guide);
        // Dashes of 6 pixels with gaps of 6; the last one is cut at the right end.
        for (int x = a.x; x < b.x; x += 12) {
            cv::line(canvas, cv::Point(x, a.y), cv::Point(std::min(x + 6, b.x), a.y), kGuide, 1, cv::LINE_AA);
        }
    }
    for (const Series& s : panel.series) {
        // Stops at the shorter of the two vectors. As a line needs two points, a series of one
        // point shows only with markers.
        for (size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            const cv::Point p = toPixel(s.x[i], s.y[i]);
            if (s.markers) {
                cv::circle(canvas, p, 3, s.colour, cv::FILLED, cv::LINE_AA);
            } else if (i > 0) {
                cv::line(canvas, toPixel(s.x[i - 1], s.y[i - 1]), p, s.colour, 2, cv::LINE_AA);
            }
        }
    }
    cv::putText(canvas, panel.title, cv::Point(area.x + kMarginLeft, area.y + 22), cv::FONT_HERSHEY_SIMPLEX,
                0.5, kInk, 1, cv::LINE_AA);
    cv::putText(canvas, panel.xLabel, cv::Point(plot.x + plot.width / 2 - 40, area.y + area.height - 8),
                cv::FONT_HERSHEY_SIMPLEX, 0.42, kInk, 1, cv::LINE_AA);
    cv::putText(canvas, panel.yLabel, cv::Point(plot.x + 4, plot.y + 14), cv::FONT_HERSHEY_SIMPLEX, 0.42,
                kInk, 1, cv::LINE_AA);
    int legendRow = 0;
    for (const Series& s : panel.series) {
        if (!s.label.empty()) {
            // The row advances only for series with a label, so unlabelled ones leave no gap in
            // the legend.
            cv::putText(canvas, s.label, cv::Point(plot.x + plot.width - 120, plot.y + 14 + 13 * legendRow++),
                        cv::FONT_HERSHEY_SIMPLEX, 0.36, s.colour, 1, cv::LINE_AA);
        }
    }
}

}  // namespace

cv::Scalar PaletteColour(size_t index) {
    static const cv::Scalar kPalette[] = {
        {180, 119, 31},  {14, 127, 255},  {44, 160, 44},  {40, 39, 214},  {189, 103, 148}, {75, 86, 140},
        {194, 119, 227}, {127, 127, 127}, {34, 189, 188}, {207, 190, 23}, {0, 0, 0},       {120, 200, 120},
    };
    // Colours are in BGR order and repeat after twelve: index 12 gives the same one as index 0.
    return kPalette[index % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

bool WritePanels(const std::string& path, const std::string& heading, const std::vector<Panel>& panels,
                 int columns) {
    const int cols = std::max(1, columns);
    // Rounds up, so 5 panels in 2 columns take 3 rows. Without panels only the heading strip is
    // left.
    const int rows =
        static_cast<int>((panels.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
    cv::Mat canvas(kHeadingHeight + rows * kPanelHeight, cols * kPanelWidth, CV_8UC3,
                   cv::Scalar(255, 255, 255));
    cv::putText(canvas, heading, cv::Point(12, 28), cv::FONT_HERSHEY_SIMPLEX, 0.7, kInk, 2, cv::LINE_AA);
    for (size_t i = 0; i < panels.size(); ++i) {
        const int r = static_cast<int>(i) / cols;
        const int c = static_cast<int>(i) % cols;
        DrawPanel(canvas,
                  cv::Rect(c * kPanelWidth, kHeadingHeight + r * kPanelHeight, kPanelWidth, kPanelHeight),
                  panels[i]);
    }
    return cv::imwrite(path, canvas);
}

}  // namespace KorvelEval
