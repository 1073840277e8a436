// Line charts for the evaluation of the reference models: a grid of panels drawn with OpenCV and
// written as one PNG per network.
#ifndef KORVEL_TOOLS_MODELS_EVALUATION_PLOT_H
#define KORVEL_TOOLS_MODELS_EVALUATION_PLOT_H

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace KorvelEval {

struct Series {
    std::vector<double> x;
    std::vector<double> y;
    cv::Scalar colour;
    bool markers = false;  // points instead of a line
    std::string label;     // listed in the panel's legend when not empty
};

struct Panel {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
    std::vector<Series> series;
    std::vector<double> yGuides;  // horizontal dashed lines (targets)
};

// A colour from a fixed palette, by index.
cv::Scalar PaletteColour(size_t index);

// Draws the panels in a grid of `columns` and writes the PNG; false when it cannot be written.
bool WritePanels(const std::string& path, const std::string& heading, const std::vector<Panel>& panels,
                 int columns);

}  // namespace KorvelEval

#endif
