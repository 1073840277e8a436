#include "Plots.h"

#include <algorithm>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Chart.h"

namespace KorvelSim {
namespace {

constexpr size_t kCurveFrames = 8;
const cv::Scalar kWhite(255, 255, 255);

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

template <size_t N>
double MaxOf(const std::vector<FrameRecord>& records, const std::vector<size_t>& chosen,
             const uint32_t (KorvelLtmCurves::*curve)[N], double scale) {
    double maximum = 0.0;
    for (size_t index : chosen) {
        const uint32_t(&values)[N] = records[index].curves.*curve;
        maximum = std::max(maximum, *std::max_element(values, values + N) / scale);
    }
    return maximum;
}

double NiceCeiling(double value) {
    const double steps[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0};
    for (double step : steps) {
        if (value <= step) {
            return step;
        }
    }
    return value;
}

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

template <size_t N>
void DrawCurvePanel(cv::Mat& canvas, cv::Rect frame, const std::vector<FrameRecord>& records,
                    const std::vector<size_t>& chosen, const uint32_t (KorvelLtmCurves::*curve)[N],
                    double scale, bool transfer, double yMax, const std::string& title,
                    const std::string& yLabel) {
    Chart chart(canvas, frame, 0.0, 1.0, 0.0, yMax);
    chart.DrawAxes(title, "input level", yLabel, 8, 6);
    if (transfer) {
        chart.Line({{0.0, 0.0}, {1.0, 1.0}}, cv::Scalar(190, 190, 190), 1);
    }
    for (size_t i = 0; i < chosen.size(); ++i) {
        chart.Line(CurvePoints(records[chosen[i]].curves.*curve, scale, transfer), SeriesColor(i));
    }
    chart.Legend(FrameLegend(records, chosen));
}

}  // namespace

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
        chosen.push_back(good[(2 * k + 1) * good.size() / (2 * count)]);
    }
    return chosen;
}

bool WriteToneCurves(const std::string& path, const std::vector<FrameRecord>& records, std::string& error) {
    cv::Mat canvas(720, 1600, CV_8UC3, kWhite);
    const std::vector<size_t> chosen = SelectCurveFrames(records, kCurveFrames);
    const double gainMax =
        NiceCeiling(std::max(1.0, MaxOf(records, chosen, &KorvelLtmCurves::Tms, kTmsScale)));
    DrawCurvePanel(canvas, {0, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Tms, kTmsScale, false,
                   gainMax, "tone curve: gain (Tms / 4095.875)", "gain");
    DrawCurvePanel(canvas, {800, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Tms, kTmsScale, true,
                   NiceCeiling(std::max(1.0, gainMax)), "transfer: output = input x gain", "output");
    return Save(path, canvas, error);
}

bool WriteSaturationCurves(const std::string& path, const std::vector<FrameRecord>& records,
                           std::string& error) {
    cv::Mat canvas(720, 1600, CV_8UC3, kWhite);
    const std::vector<size_t> chosen = SelectCurveFrames(records, kCurveFrames);
    const double yMax =
        NiceCeiling(std::max({1.0, MaxOf(records, chosen, &KorvelLtmCurves::Csp, kColourScale),
                              MaxOf(records, chosen, &KorvelLtmCurves::Csn, kColourScale)}));
    DrawCurvePanel(canvas, {0, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Csp, kColourScale, false,
                   yMax, "saturation curve Csp (/ 255.75)", "value");
    DrawCurvePanel(canvas, {800, 0, 800, 720}, records, chosen, &KorvelLtmCurves::Csn, kColourScale, false,
                   yMax, "saturation curve Csn (/ 255.75)", "value");
    return Save(path, canvas, error);
}

bool WriteToneMap(const std::string& path, const std::vector<FrameRecord>& records, std::string& error) {
    const int frames = static_cast<int>(std::max<size_t>(1, records.size()));
    double low = 1e9;
    double high = -1e9;
    for (const FrameRecord& record : records) {
        if (record.result != 0) {
            continue;
        }
        for (uint32_t value : record.curves.Tms) {
            low = std::min(low, value / kTmsScale);
            high = std::max(high, value / kTmsScale);
        }
    }
    if (low > high) {
        low = 0.0;
        high = 1.0;
    }
    if (high - low < 1e-6) {
        high = low + 1e-6;
    }
    cv::Mat levels(65, frames, CV_8UC1, cv::Scalar(0));
    for (int col = 0; col < static_cast<int>(records.size()); ++col) {
        for (int point = 0; point < 65; ++point) {
            const double gain = records[col].curves.Tms[point] / kTmsScale;
            levels.at<uint8_t>(64 - point, col) =
                cv::saturate_cast<uint8_t>(255.0 * (gain - low) / (high - low));
        }
    }
    cv::Mat colored;
    cv::applyColorMap(levels, colored, cv::COLORMAP_VIRIDIS);
    for (int col = 0; col < static_cast<int>(records.size()); ++col) {
        if (records[col].result != 0) {
            colored.col(col).setTo(cv::Scalar(160, 160, 160));
        }
    }
    cv::Mat canvas(560, 1600, CV_8UC3, kWhite);
    Chart chart(canvas, {0, 0, 1480, 560}, 0.0, frames, 0.0, 1.0);
    cv::Mat resized;
    cv::resize(colored, resized, chart.PlotArea().size(), 0, 0, cv::INTER_NEAREST);
    resized.copyTo(canvas(chart.PlotArea()));
    chart.DrawAxes("tone curve gain over time (grey: refused frames)", "frame", "input level", 10, 4);

    // Colour bar with the gain range.
    const cv::Rect bar(1500, chart.PlotArea().y, 24, chart.PlotArea().height);
    cv::Mat ramp(256, 1, CV_8UC1);
    for (int i = 0; i < 256; ++i) {
        ramp.at<uint8_t>(i, 0) = static_cast<uint8_t>(255 - i);
    }
    cv::Mat rampColored;
    cv::applyColorMap(ramp, rampColored, cv::COLORMAP_VIRIDIS);
    cv::resize(rampColored, resized, bar.size(), 0, 0, cv::INTER_LINEAR);
    resized.copyTo(canvas(bar));
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", high);
    PutLabel(canvas, text, {bar.x + 28, bar.y + 10}, 0.42);
    std::snprintf(text, sizeof(text), "%.2f", low);
    PutLabel(canvas, text, {bar.x + 28, bar.y + bar.height}, 0.42);
    PutLabel(canvas, "gain", {bar.x - 4, bar.y - 12}, 0.45);
    return Save(path, canvas, error);
}

bool WritePeriodNetwork(const std::string& path, const std::vector<FrameRecord>& records,
                        std::string& error) {
    const double frames = static_cast<double>(std::max<size_t>(1, records.size()));
    cv::Mat canvas(900, 1600, CV_8UC3, kWhite);

    Chart network(canvas, {0, 0, 1600, 300}, 0.0, frames, -0.5, 4.5);
    network.DrawAxes("network per frame (filled: the network ran; red: refused frame)", "frame", "network",
                     10, 5);
    Chart period(canvas, {0, 300, 1600, 300}, 0.0, frames, 0.0, 9.0);
    period.DrawAxes("run period (frames)", "frame", "period", 10, 9);
    Chart weight(canvas, {0, 600, 1600, 300}, 0.0, frames, 0.0, 1.0);
    weight.DrawAxes("filter weight", "frame", "weight", 10, 4);

    std::vector<cv::Point2d> periodSteps;
    std::vector<cv::Point2d> weightSteps;
    for (const FrameRecord& record : records) {
        const double x = record.frame;
        if (record.netIndex >= 0) {
            network.Dot({x + 0.5, static_cast<double>(record.netIndex)}, SeriesColor(0), 3,
                        record.networkRan);
        }
        if (record.result != 0) {
            network.Dot({x + 0.5, -0.3}, cv::Scalar(40, 39, 214), 3, true);
        }
        if (record.period >= 0) {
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

}  // namespace KorvelSim
