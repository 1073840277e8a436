/*
 * Renders a replay as one HTML page and turns a run's dumped network input into a PNG.
 * EncodeInputPicture and ReplayReportHtml do not call each other: the page receives picture names
 * through ReplayPage, so the pictures have to be encoded and named beforehand. Rows, dump runs,
 * pictures and the rows of the B replay are matched by index alone, and all of them must keep the
 * same order. Text taken from the outcome or the page is escaped before it enters the HTML.
 */
#include "replay/ReplayReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "Report.h"

namespace KorvelSim {
namespace {

// Records of the info file shown per run, in this order.
constexpr const char* kShownKeys[] = {"cameraType", "captureMode", "aiType", "aeLV",
                                      "luxIndex",   "expo",        "gain",   "faceNum",
                                      "zoomRatio",  "oeRatio",     "oeGain", "ModelName"};

// Gives one byte per face element, 255 for set and 0 for clear, at the tensor's own resolution. An
// empty Mat means there is no face tensor or no usable shape, and the caller then leaves the
// picture untinted.
cv::Mat FaceMask(const DumpRun& run) {
    const DumpTensor* face = run.Tensor("Ipu_TmcInFace");
    if (face == nullptr || face->name.rows <= 0 || face->name.columns <= 0) {
        return {};
    }
    cv::Mat mask(face->name.rows, face->name.columns, CV_8UC1);
    const size_t count = static_cast<size_t>(face->name.rows) * static_cast<size_t>(face->name.columns);
    const size_t size = DumpElementBytes(face->name.element);
    for (size_t i = 0; i < count; ++i) {
        bool on = false;
        // Floats need a numeric test: -0.0 has a non-zero sign byte but must count as clear, as
        // must negative values. For the other element types one non-zero byte is enough to set the
        // element.
        if (face->name.element == DumpElement::FLOAT32) {
            float value = 0.0F;
            std::memcpy(&value, face->bytes.data() + i * size, size);
            on = value > 0.0F;
        } else {
            on = std::any_of(face->bytes.begin() + static_cast<std::ptrdiff_t>(i * size),
                             face->bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * size),
                             [](uint8_t byte) { return byte != 0; });
        }
        // A flat index works because a freshly allocated Mat has no padding between its rows.
        mask.data[i] = on ? 255 : 0;
    }
    return mask;
}

// %g keeps six significant digits and turns to exponents for small values, so 0.00001234 becomes
// 1.234e-05 instead of rounding to zero.
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

}  // namespace

// `png` is assigned only after encoding succeeds; on failure it keeps its old content and `why`
// holds the reason.
bool EncodeInputPicture(const DumpRun& run, const InputPicture& picture, std::vector<uint8_t>& png,
                        std::string& why) {
    const DumpTensor* image = run.Tensor("Ipu_TmcIn1");
    const size_t plane = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    if (image == nullptr || picture.layout == ImageLayout::NONE || plane == 0) {
        why = "image input not in the dump";
        return false;
    }
    const size_t planes = picture.layout == ImageLayout::RGB_PLANES ? 3 : 1;
    std::vector<uint8_t> bytes;
    // Bytes beyond the needed planes are accepted, since a luma plane may be followed by other
    // data. At 640 x 480, SOURCE_LUMA needs 307200 bytes and RGB_PLANES 921600.
    if (!LoadTensor(*image, bytes) || bytes.size() < plane * planes) {
        why = image->fileName + " is smaller than its picture";
        return false;
    }
    cv::Mat shown;
    if (picture.layout == ImageLayout::RGB_PLANES) {
        std::vector<cv::Mat> bgr;
        // OpenCV expects B, G, R, so the dumped planes are taken in reverse. The Mats only point
        // into `bytes`; merge makes the interleaved copy.
        for (size_t p : {size_t{2}, size_t{1}, size_t{0}}) {
            bgr.emplace_back(picture.height, picture.width, CV_8UC1, bytes.data() + p * plane);
        }
        cv::merge(bgr, shown);
    } else {
        const cv::Mat luma(picture.height, picture.width, CV_8UC1, bytes.data());
        // Grey is widened to three channels so that the red face marking can be drawn on either
        // layout.
        cv::cvtColor(luma, shown, cv::COLOR_GRAY2BGR);
    }
    const cv::Mat mask = FaceMask(run);
    if (!mask.empty()) {
        cv::Mat large;
        // Nearest neighbour keeps the enlarged mask at 0 or 255. Interpolation would put
        // in-between values at the borders, and copyTo and findContours would count those as set.
        cv::resize(mask, large, shown.size(), 0, 0, cv::INTER_NEAREST);
        cv::Mat tint(shown.size(), shown.type(), cv::Scalar(0, 0, 255));
        cv::Mat blended;
        // Mixes 60% picture with 40% red: a white pixel (255, 255, 255) becomes (153, 153, 255) in
        // BGR order. The whole picture is blended, but the copy below takes over just the pixels
        // under the mask.
        cv::addWeighted(shown, 0.6, tint, 0.4, 0.0, blended);
        blended.copyTo(shown, large);
        std::vector<std::vector<cv::Point>> outlines;
        // External contours leave holes inside a face region without an outline; the index -1
        // below draws all the contours found.
        cv::findContours(large, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        cv::drawContours(shown, outlines, -1, cv::Scalar(0, 0, 255), 2);
    }
    std::vector<uchar> encoded;
    if (!cv::imencode(".png", shown, encoded)) {
        why = "cannot encode the picture";
        return false;
    }
    png.assign(encoded.begin(), encoded.end());
    return true;
}

std::string ReplayReportHtml(const ReplayOutcome& outcome, const ReplayPage& page) {
    std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>korvel-sim replay</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1.5em;color:#222}pre{background:#f4f4f4;padding:.6em;"
        "white-space:pre-wrap}\nimg{max-width:100%}.run{border-top:1px solid #ccc;padding:.6em 0;"
        "display:flex;gap:1.2em;flex-wrap:wrap}\n.run img{width:300px}"
        "table{border-collapse:collapse}td,th{padding:1px 8px;text-align:left;font-size:90%}\n"
        ".ok{color:#060}.bad{color:#a00}\n</style></head><body>\n<h1>korvel-sim replay</h1>\n";
    html += "<pre>" + HtmlEscape(page.commandLine) + "</pre>\n<pre>" + HtmlEscape(page.summary) + "</pre>\n";
    html += "<h2>Runs</h2>\n";
    for (size_t i = 0; i < outcome.rows.size(); ++i) {
        const ReplayRow& row = outcome.rows[i];
        // Without a dump run at this index the row is still shown, with its info table left empty.
        const DumpRun* run = i < outcome.dumps.runs.size() ? &outcome.dumps.runs[i] : nullptr;
        html += "<div class=\"run\"><div><h3>" + HtmlEscape(row.timeText) + " frame " +
                std::to_string(row.record.frame) + ", network " +
                (row.record.netIndex >= 0 ? std::to_string(row.record.netIndex) : std::string("?")) +
                "</h3>\n";
        // A missing entry and an empty name are treated alike, and both give the text instead of
        // an image. The reference keeps the temporary string alive for the rest of the iteration.
        const std::string& picture = i < page.pictures.size() ? page.pictures[i] : std::string();
        html += picture.empty() ? "<p>image input not in the dump</p>\n"
                                : "<img src=\"" + HtmlEscape(picture) + "\" alt=\"network input\">\n";
        html += "</div><div><table>\n";
        if (run != nullptr) {
            for (const char* key : kShownKeys) {
                html += "<tr><th>" + std::string(key) + "</th><td>" + HtmlEscape(run->info.Text(key)) +
                        "</td></tr>\n";
            }
        }
        html += "</table></div><div><table>\n";
        // A known source is not enough: a "cooked" row with a non-zero result is marked bad and
        // gets no Tms figures, because its curves cannot be relied on.
        const bool exact = (row.source == "record" || row.source == "cooked") && row.record.result == 0;
        html += "<tr><th>curves</th><td class=\"" + std::string(exact ? "ok" : "bad") + "\">" +
                HtmlEscape(row.source) + "</td></tr>\n<tr><th>how</th><td>" + HtmlEscape(row.how) +
                "</td></tr>\n";
        if (exact) {
            html += "<tr><th>Tms 0, 32, 64</th><td>" + std::to_string(row.record.curves.Tms[0]) + ", " +
                    std::to_string(row.record.curves.Tms[32]) + ", " +
                    std::to_string(row.record.curves.Tms[64]) + "</td></tr>\n";
        }
        // Any other text is the reason the check could not run. The figures would then be mere
        // defaults, such as a curve difference of -1, so they are left out.
        const bool checked = row.reference == "equal" || row.reference == "differs";
        html += "<tr><th>reference check</th><td class=\"" +
                std::string(row.reference == "equal" ? "ok" : "bad") + "\">" +
                HtmlEscape(row.reference.empty() ? std::string("not run") : row.reference) + "</td></tr>\n";
        if (checked) {
            html += "<tr><th>output difference</th><td>largest " + Figure(row.outputLargest) + ", mean " +
                    Figure(row.outputMean) + "</td></tr>\n<tr><th>curve difference</th><td>" +
                    std::to_string(row.curveLargest) + " codes</td></tr>\n";
        }
        if (page.b != nullptr && i < page.b->rows.size()) {
            const ReplayRow& b = page.b->rows[i];
            html += "<tr><th>B</th><td>" + HtmlEscape(b.source + ": " + b.how) + "</td></tr>\n";
            // B's values are printed only when the row above has its own Tms line to compare them
            // with; B's source and reason appear either way.
            if (b.record.result == 0 && exact) {
                html += "<tr><th>B Tms 0, 32, 64</th><td>" + std::to_string(b.record.curves.Tms[0]) + ", " +
                        std::to_string(b.record.curves.Tms[32]) + ", " +
                        std::to_string(b.record.curves.Tms[64]) + "</td></tr>\n";
            }
        }
        html += "</table></div></div>\n";
    }
    html += "<h2>Over the runs</h2>\n";
    for (const std::string& plot : page.plots) {
        html += "<p><img src=\"" + HtmlEscape(plot) + "\" alt=\"" + HtmlEscape(plot) + "\"></p>\n";
    }
    html += "<h2>Files</h2>\n<ul>\n";
    for (const std::string& file : page.files) {
        html += "<li><a href=\"" + HtmlEscape(file) + "\">" + HtmlEscape(file) + "</a></li>\n";
    }
    return html + "</ul>\n</body></html>\n";
}

}  // namespace KorvelSim
