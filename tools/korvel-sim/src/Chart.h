// A small line-chart painter over OpenCV: one plot area with axes, ticks, labels and a legend.
#ifndef KORVEL_SIM_CHART_H
#define KORVEL_SIM_CHART_H

#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

namespace KorvelSim {

// Colours for series 0, 1, 2, ... (BGR), distinct on white.
cv::Scalar SeriesColor(size_t index);

// A tick step of 1, 2 or 5 times a power of ten that cuts `span` into about `target` parts.
double NiceStep(double span, int target);
// Tick values from the first multiple of the step at or above `low` up to `high`.
std::vector<double> NiceTicks(double low, double high, int target);
// The same with steps of at least 1, for counts such as frames: no "2.5" on a 5-frame axis.
std::vector<double> WholeTicks(double low, double high, int target);

class Chart {
public:
    // `frame` is the rectangle of `canvas` the chart owns, margins for labels included.
    Chart(cv::Mat& canvas, cv::Rect frame, double xMin, double xMax, double yMin, double yMax);

    // Ticks at 1-2-5 steps, about `xTicks` and `yTicks` of them; whole numbers only where asked.
    void DrawAxes(const std::string& title, const std::string& xLabel, const std::string& yLabel, int xTicks,
                  int yTicks, bool wholeX = false, bool wholeY = false);
    // A vertical marker across the plot at x, with a short label in label row `row` at its top.
    void VLine(double x, const cv::Scalar& color, const std::string& label, int row = 0);
    // Width and height a marker label takes, for laying labels out so that they do not collide.
    static int MarkerLabelWidth(const std::string& label);
    static int MarkerLabelHeight() { return 24; }
    // A horizontal reference line at y, labelled at its right end.
    void HLine(double y, const cv::Scalar& color, const std::string& label);
    void Line(const std::vector<cv::Point2d>& points, const cv::Scalar& color, int thickness = 2);
    void Dot(cv::Point2d point, const cv::Scalar& color, int radius, bool filled);
    // In the top right corner, or the bottom right one (where rising curves leave room).
    void Legend(const std::vector<std::pair<std::string, cv::Scalar>>& entries, bool bottom = false);

    cv::Point ToPixel(cv::Point2d point) const;
    // Where the last legend was drawn (empty before one is).
    const cv::Rect& LegendBox() const { return mLegendBox; }
    const cv::Rect& PlotArea() const { return mPlot; }

private:
    cv::Mat& mCanvas;
    cv::Rect mPlot;
    double mXMin;
    double mXMax;
    double mYMin;
    double mYMax;
    cv::Rect mLegendBox;
};

// Text with the house font, anchored at its baseline's left end.
void PutLabel(cv::Mat& canvas, const std::string& text, cv::Point origin, double scale = 0.5,
              const cv::Scalar& color = cv::Scalar(40, 40, 40));
// Width in pixels of `text` drawn by PutLabel at `scale`.
int LabelWidth(const std::string& text, double scale);

}  // namespace KorvelSim

#endif
