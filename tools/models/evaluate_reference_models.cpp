// Evaluates the five reference networks the way a user meets them: photographs that Debian packages
// ship and generated scenes, swept from -3 to +2 EV in 0.1 EV steps, each with its scene's light
// level, rendered with the network's curves the way an image pipeline applies them and set beside
// the exposure fusion (Mertens) of a bracket around the same capture and beside CLAHE; painted
// faces; a steady clip and a slow exposure ramp. Everything runs through libKorvel.so and the host
// runtime: networks 0, 1, 3 and 4 through KorvelCreate / KorvelProcess, network 2, which no enable
// table makes, through its AiTmc instance.
//
// Usage: evaluate_reference_models OUT_FOLDER [PHOTO ...]
// Prints the table of every target and network (and writes it to OUT_FOLDER/evaluation.txt), writes
// OUT_FOLDER/<network>.png (output against EV, residual, colour, distance to the fusion) and
// OUT_FOLDER/sheet-<picture>.png (capture, the five networks, fusion and CLAHE at -2, 0, +1.5 EV).
// Run by hand from a build whose device tree holds the models (see README.md); not a test.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <random>
#include <string>
#include <vector>

#include "CaptureFrame.h"
#include "EvaluationPlot.h"
#include "ReferenceNetworkRun.h"
#include "ReferencePicture.h"
#include "ReferenceRendering.h"
#include "hilog/host_log.h"

namespace {

using KorvelEval::PaletteColour;
using KorvelEval::Panel;
using KorvelEval::Series;
using namespace KorvelReference;

constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr int kSteps = 51;  // -3 to +2 EV in 0.1 EV steps
constexpr int32_t kDuskLv = 40;
constexpr int32_t kNightLv = 10;
// The steps and EV values convert both ways: -2 EV is step 10, 0 EV is step 30 and +1.5 EV is step
// 45. StepAt rounds, because cutting off a product that falls a hair short of a whole number would
// give the step before. Its argument has to lie within -3 and +2, since the result indexes arrays
// of kSteps entries.
double EvAt(int step) { return -3.0 + 0.1 * step; }
int StepAt(double ev) { return static_cast<int>(std::lround((ev + 3.0) * 10.0)); }

// The kind decides which targets a picture is held to. Daylight pictures carry the limits on
// residual and ratio, low light has limits of its own on lifting, and low light and high-key are
// kept out of the colour targets. The other kinds count only in the targets for all or for
// coloured pictures.
enum class Kind { kDaylight, kLowKey, kLowLight, kHighKey, kBacklit, kColours };
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::kDaylight:
            return "daylight";
        case Kind::kLowKey:
            return "low-key";
        case Kind::kLowLight:
            return "low light";
        case Kind::kHighKey:
            return "high-key";
        case Kind::kBacklit:
            return "backlit";
        case Kind::kColours:
            return "colours";
    }
    return "";
}

struct SweptPicture {
    Picture picture;
    int32_t aeLV;
    Kind kind;
};

// The pictures held to the colour targets: low light loses colour to the light-level tables on
// purpose, and a page has none.
bool IsColoured(const SweptPicture& sp) { return sp.kind != Kind::kLowLight && sp.kind != Kind::kHighKey; }

std::string LowerName(const Network& net) {
    std::string name = net.name;
    // std::tolower is undefined for negative values other than EOF, so the character goes through
    // unsigned char first.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// Anything that makes the run's figures untrustworthy (a refused frame, an unreadable picture, an
// unwritten output) is counted here and makes the program exit non-zero.
int g_failures = 0;

// The message goes straight to stderr and not through Print, so it does not appear in
// evaluation.txt; there the failure shows only in the count of the verdict.
void Failure(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++g_failures;
}

// Gets one curve from a new NetworkRun, so nothing carries over from an earlier frame; RunClip is
// the place where frames follow each other on one handle. On false the failure has been counted
// already, and the caller has to leave the curves alone.
bool RunOnce(const Network& net, const Capture& capture, int32_t aeLV, const std::vector<Rect>& faces,
             Curves& curves) {
    CaptureFrame frame(capture);
    NetworkRun run(net);
    run.SetLightLevel(aeLV);
    // The chain stops at the first step that fails, so a refused frame is counted once, with the
    // error of that step. A failed Close also makes the curves count as refused.
    if (run.Open() && run.Run(frame, faces, 0, curves) && run.Close()) {
        return true;
    }
    Failure(run.Error());
    return false;
}

// ---------------------------------------------------------------------------------------------
// References: exposure fusion of a bracket, CLAHE
// ---------------------------------------------------------------------------------------------
cv::Mat ToBgr8(const std::vector<float>& rgb) {
    cv::Mat image(kHeight, kWidth, CV_8UC3);
    for (size_t i = 0; i < kPixels; ++i) {
        cv::Vec3b& p = image.at<cv::Vec3b>(static_cast<int>(i / kWidth), static_cast<int>(i % kWidth));
        for (int c = 0; c < 3; ++c) {
            // The floats are in RGB order and OpenCV expects BGR, hence 2 - c. Clamping comes
            // before the conversion because a value such as 1.2 would become 306, which does not
            // fit in 8 bits.
            p[2 - c] = static_cast<uint8_t>(std::lround(std::clamp(rgb[i * 3 + c], 0.0f, 1.0f) * 255.0f));
        }
    }
    return image;
}

// The way back from ToBgr8, which lets a picture made by OpenCV be measured by the same Render as
// a capture. Luma is computed anew from the 8-bit colours, so the two vectors agree with each
// other.
Capture FromBgr(const cv::Mat& bgr) {
    Capture capture{std::vector<float>(kPixels * 3), std::vector<float>(kPixels)};
    for (size_t i = 0; i < kPixels; ++i) {
        const cv::Vec3b p = bgr.at<cv::Vec3b>(static_cast<int>(i / kWidth), static_cast<int>(i % kWidth));
        float rgb[3] = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f};
        std::copy(rgb, rgb + 3, capture.rgb.begin() + static_cast<std::ptrdiff_t>(i * 3));
        capture.luma[i] = Luma(rgb);
    }
    return capture;
}

// The Mertens fusion of the captures at ev - 2, ev and ev + 2.
cv::Mat Fusion(const Picture& picture, double ev) {
    std::vector<cv::Mat> bracket;
    for (double offset : {-2.0, 0.0, 2.0}) {
        bracket.push_back(ToBgr8(CaptureAt(picture, static_cast<float>(ev + offset)).rgb));
    }
    cv::Mat fused;
    cv::createMergeMertens()->process(bracket, fused);
    cv::Mat fused8;
    // The merge returns floats with white near 1. convertTo scales them and saturates, so
    // overshoot ends at 255 and undershoot at 0.
    fused.convertTo(fused8, CV_8UC3, 255.0);
    return fused8;
}

cv::Mat Clahe(const cv::Mat& bgr) {
    cv::Mat lab;
    cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> planes;
    cv::split(lab, planes);
    // Only the lightness plane is equalised. The two colour planes go back unchanged, so the
    // contrast changes without the colour channels being stretched separately.
    cv::createCLAHE(2.0, cv::Size(8, 8))->apply(planes[0], planes[0]);
    cv::merge(planes, lab);
    cv::Mat out;
    cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Measures
// ---------------------------------------------------------------------------------------------
double Stops(double light, double reference) { return std::log2(light / reference); }

// Compares the tone gains point by point. The two saturation tables take no part, so the clip
// targets speak of tone only.
double LargestChange(const Curves& a, const Curves& b) {
    double most = 0.0;
    for (size_t i = 0; i < kTmsPoints; ++i) {
        most = std::max(most, static_cast<double>(std::fabs(a.gain[i] - b.gain[i])));
    }
    return most;
}

// Holds the worst values over every curve that MeasureShape is given. The start values are the
// harmless ends, so one bad curve is enough to change them and a good one after it cannot change
// them back.
struct Shape {
    int turns = 0;
    double slope = 0.0;
    bool monotone = true;
    double white = 0.0;
};

// Judges the transfer, input luma times gain, as well as the gain itself. A gain that falls from
// 1.5 at point 10 to 1.4 at point 11 still takes the output from 0.2344 to 0.2406, so the transfer
// stays monotone, with a slope of 0.4.
void MeasureShape(const Curves& curves, Shape& shape) {
    int turns = 0;
    int lastSign = 0;
    for (size_t i = 0; i + 1 < kTmsPoints; ++i) {
        const double t0 = static_cast<double>(i) / 64.0 * curves.gain[i];
        const double t1 = static_cast<double>(i + 1) / 64.0 * curves.gain[i + 1];
        shape.monotone = shape.monotone && t1 >= t0;
        shape.slope = std::max(shape.slope, (t1 - t0) * 64.0);
        const float step = curves.gain[i + 1] - curves.gain[i];
        const int sign = step > 0.0f ? 1 : (step < 0.0f ? -1 : 0);
        // Flat steps are passed over and the last real direction is kept. Gains of 1.0, 1.2, 1.2,
        // 1.1 therefore count as one turn, and a plateau does not hide it.
        if (sign != 0) {
            turns += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
    }
    shape.turns = std::max(shape.turns, turns);
    shape.white = std::max(shape.white, static_cast<double>(curves.gain[kTmsPoints - 1]));
}

// One picture's sweep through one network.
struct Sweep {
    // One entry per EV step. They start at zero, and a step whose frame was refused keeps that
    // zero; the failure counted by RunOnce is what marks such figures as not valid.
    std::array<double, kSteps> luma{}, residual{}, colour{}, whiteSlope{}, ratio{};
    double worstFall = 0.0;        // largest fall of mean output luma over one step
    double worstExcessLift = 0.0;  // largest rise beyond the capture's, in stops, up to 0 EV
    double worstExcessAll = 0.0;   // the same over the whole sweep
    double worstExcessEv = 0.0;    // where the output outran the capture most
    double dip = 0.0;              // the deepest residual against the capture at the same EV (stops)
    double dipEv = 0.0;
    double lowLift = 0.0;            // 1st-percentile luma at 0 EV, output minus original
    // The start value lies above what a real ratio is expected to reach, as the minimum is looked
    // for.
    double colourBelowNormal = 9.0;  // the least colourfulness up to 0 EV, over the original's
    double vividBelowRoom = 9.0;     // the same over the vivid aim that the gamut leaves room for
    double vividRoom = 0.0;          // the colourfulness the gamut leaves there, over the original's
    double fusionDistance = 0.0;     // mean |stops| between output and fusion
};

// What the fusion gives, per picture and step: residual in stops and mean luma.
struct FusionSweep {
    std::array<double, kSteps> luma{}, residual{};
};

FusionSweep SweepFusion(const SweptPicture& sp) {
    FusionSweep f;
    // The same yardstick as in SweepNetwork, the picture at 0 EV with neutral curves. Only because
    // both residuals are taken against it can they be subtracted to give the distance to the
    // fusion.
    const double reference = Render(CaptureAt(sp.picture, 0.0f), NeutralCurves()).linearLight;
    for (int s = 0; s < kSteps; ++s) {
        // Neutral curves leave the fused picture's tones alone, so Render serves purely as a
        // measure here.
        const Rendering r = Render(FromBgr(Fusion(sp.picture, EvAt(s))), NeutralCurves());
        f.luma[static_cast<size_t>(s)] = r.meanLuma;
        f.residual[static_cast<size_t>(s)] = Stops(r.linearLight, reference);
    }
    return f;
}

// Vivid aims at 10 % more colour than the original. A picture whose colours already reach the edge
// of the gamut at the output's tones has no such room: even an unbounded saturation, shrunk until
// R, G and B fit so that the hue is kept, gives it only a few per cent (two flower photographs: 6
// and 8 %). There the aim is 98 % of what the gamut leaves.
constexpr double kVividAim = 1.10;
constexpr double kVividShareOfRoom = 0.98;

// The colourfulness, over the original's, of the frame rendered at the curves' tones with an
// unbounded saturation: all that the gamut leaves with the hue kept.
double GamutRoom(const Capture& capture, const Curves& curves, const Capture& normal,
                 const Rendering& original) {
    // Works on a copy in which only the saturation tables are replaced. The tone gains have to
    // stay, because the room left by the gamut depends on how bright the output is.
    Curves unbounded = curves;
    unbounded.csp.fill(1000.0f);
    unbounded.csn.fill(1000.0f);
    return Render(capture, unbounded, normal).colourfulness / original.colourfulness;
}

// Takes one picture through all exposure steps of one network, with a separate run for each. Some
// measures look at a single step, against the original or against the capture at that EV, while
// the fall and the excess compare with the step before. The shape belongs to the caller and
// gathers the worst over all pictures of the network.
Sweep SweepNetwork(const Network& net, const SweptPicture& sp, const FusionSweep& fusion, Shape& shape) {
    Sweep sweep;
    const Capture normal = CaptureAt(sp.picture, 0.0f);
    const Rendering original = Render(normal, NeutralCurves());
    Rendering previousIn;
    Rendering previousOut;
    double distance = 0.0;
    for (int s = 0; s < kSteps; ++s) {
        const size_t k = static_cast<size_t>(s);
        const Capture capture = CaptureAt(sp.picture, static_cast<float>(EvAt(s)));
        Curves curves;
        if (!RunOnce(net, capture, sp.aeLV, {}, curves)) {
            continue;
        }
        MeasureShape(curves, shape);
        // The same capture is rendered with neutral curves and with the network's, so the
        // difference between the two is the network's work alone.
        const Rendering in = Render(capture, NeutralCurves(), normal);
        const Rendering out = Render(capture, curves, normal);
        sweep.luma[k] = out.meanLuma;
        sweep.residual[k] = Stops(out.linearLight, original.linearLight);
        sweep.ratio[k] = out.meanLuma / in.meanLuma;
        // White stays white, so whatever darkening a picture got is given back as its pixels clip:
        // the output then rises faster than the capture by the depth of this dip.
        const double againstCapture = Stops(out.linearLight, in.linearLight);
        // The dip starts at zero and only takes lower values, so it stays zero for an output that
        // is never darker than its capture.
        if (againstCapture < sweep.dip) {
            sweep.dip = againstCapture;
            sweep.dipEv = EvAt(s);
        }
        // The base changes at 0 EV. Up to there the output should regain the original's colour;
        // above it the capture has lost colour by clipping, and measuring against the original
        // would blame the curve for that.
        sweep.colour[k] = out.colourfulness / (EvAt(s) <= 0.0 ? original.colourfulness : in.colourfulness);
        sweep.whiteSlope[k] = SlopeAtWhite(curves);
        // The small tolerance keeps the 0 EV step in, even if the sum in EvAt were to land a hair
        // above zero.
        if (EvAt(s) <= 1e-9) {
            sweep.colourBelowNormal = std::min(sweep.colourBelowNormal, sweep.colour[k]);
            if (net.index == 2) {
                const double room = GamutRoom(capture, curves, normal, original);
                // The aim is the smaller of the two limits. With a room of 1.06 it is 0.98 x 1.06
                // = 1.039, and from a room of about 1.122 on it is 1.10. A quotient of 1 or more
                // means that the aim was reached.
                const double reached = sweep.colour[k] / std::min(kVividAim, kVividShareOfRoom * room);
                if (reached < sweep.vividBelowRoom) {
                    sweep.vividBelowRoom = reached;
                    // The room is stored together with the lowest quotient, so the printed pair
                    // belongs to the same step.
                    sweep.vividRoom = room;
                }
            }
        }
        distance += std::fabs(sweep.residual[k] - fusion.residual[k]);
        if (s > 0) {
            // Positive when the output got darker although the exposure went up. The maximum
            // starts at zero, so a steady rise reads as 0.
            sweep.worstFall = std::max(sweep.worstFall, previousOut.meanLuma - out.meanLuma);
            // The output's rise over one step minus the capture's. If the capture gains 0.10 stops
            // and the output 0.13, the excess is 0.03, three times what the target allows.
            const double excess = Stops(out.linearLight, previousOut.linearLight) -
                                  Stops(in.linearLight, previousIn.linearLight);
            if (excess > sweep.worstExcessAll) {
                sweep.worstExcessAll = excess;
                sweep.worstExcessEv = EvAt(s);
            }
            // The same excess is kept twice because the table of targets judges the part up to 0
            // EV separately from the whole sweep.
            if (EvAt(s) <= 1e-9) {
                sweep.worstExcessLift = std::max(sweep.worstExcessLift, excess);
            }
        }
        if (s == StepAt(0.0)) {
            sweep.lowLift = out.lowLuma - original.lowLuma;
        }
        previousIn = in;
        previousOut = out;
    }
    sweep.fusionDistance = distance / kSteps;
    return sweep;
}

// Has to lie inside the frame of kWidth x kHeight, because PaintFace writes to these pixels
// without checking the bounds.
const Rect kFaceRect{200, 60, 100, 130};

// A textured skin-toned face painted in linear light; `level` is its encoded luma at 0 EV.
void PaintFace(Picture& picture, const Rect& rect, float level) {
    // The fixed seed gives the same grain on every call, so figures from different networks and
    // exposures refer to the same face.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> grain(0.85f, 1.15f);
    const float tone[3] = {1.08f, 0.97f, 0.88f};
    for (uint16_t y = rect.y; y < rect.y + rect.h; ++y) {
        for (uint16_t x = rect.x; x < rect.x + rect.w; ++x) {
            // The level varies by up to 15 % from the grain and by up to 8 % from a slow wave,
            // which gives the face texture instead of one flat tone.
            const float shade =
                level * grain(random) * (1.0f + 0.08f * std::sin(0.05f * x) * std::cos(0.04f * y));
            for (int c = 0; c < 3; ++c) {
                // The shade is an encoded value, and the power of kGamma takes it to the linear
                // light that a Picture stores. It is capped at 1 first, so a bright level such as
                // 0.7 with strong grain cannot exceed white.
                picture.linear[(static_cast<size_t>(y) * kWidth + x) * 3 + c] =
                    std::pow(std::min(shade * tone[c], 1.0f), kGamma);
            }
        }
    }
}

// The largest frame-to-frame gain change of a clip through one handle (network 2: fresh instances),
// and how far the last curve ends from the first.
struct ClipResult {
    double largest = 0.0;
    double endToStart = 0.0;
    std::vector<double> midGain;  // gain at luma 0.25 per frame
};

// Plays a clip of exposures and looks at how the gain moves from frame to frame. The networks that
// go through the library keep one handle for the whole clip, so whatever state it holds between
// frames is part of the result. Network 2 gets a fresh instance per frame. startFrame is the frame
// that the last curve is compared with.
ClipResult RunClip(const Network& net, const Picture& picture, const std::vector<float>& evs,
                   size_t startFrame) {
    ClipResult result;
    // One generator serves the whole clip: the noise differs from frame to frame, yet the sequence
    // is the same each time the program runs.
    std::mt19937 noise(11);
    NetworkRun run(net);
    const bool library = net.index != 2;
    if (library && !run.Open()) {
        Failure(run.Error());
        return result;
    }
    std::vector<Curves> clip;
    for (size_t n = 0; n < evs.size(); ++n) {
        const Capture capture = CaptureAt(picture, evs[n]);
        Curves curves;
        bool ran = false;
        if (library) {
            CaptureFrame frame(capture, &noise);
            // The exposure handed over follows the clip, with 10000 standing for 0 EV: -1 EV gives
            // 5000 and -1.5 EV gives 3536. It has to be set before the frame is run.
            run.SetExposure(static_cast<uint32_t>(std::lround(10000.0 * std::exp2(evs[n]))));
            ran = run.Run(frame, {}, static_cast<uint32_t>(n), curves);
            if (!ran) {
                Failure(run.Error());
            }
        } else {
            ran = RunOnce(net, capture, kDaylightLv, {}, curves);
        }
        if (!ran) {
            // The clip ends at the first refused frame, because changes measured across a gap
            // would not be between neighbours.
            break;
        }
        if (!clip.empty()) {
            result.largest = std::max(result.largest, LargestChange(curves, clip.back()));
        }
        // Recorded for the plot of the slow ramp; the targets use the change over all tone points
        // instead.
        result.midGain.push_back(GainAt(curves, 0.25f));
        clip.push_back(curves);
    }
    // Only a complete clip has a meaningful end. The second condition keeps the index valid, also
    // for an empty clip.
    if (clip.size() == evs.size() && startFrame < clip.size()) {
        result.endToStart = LargestChange(clip.back(), clip[startFrame]);
    }
    if (library && !run.Close()) {
        Failure(run.Error());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------------------------
void Quiet(void*, int, const char*, const char*) {}

// Gathers everything that Print puts out, so evaluation.txt can be written in one go at the end
// with the same text as the screen.
std::string g_text;

// One call can carry up to 1023 characters; anything longer is cut, on the screen and in the file
// alike. A percent sign in the format has to be doubled, whereas the names of the targets are
// passed as arguments and keep a single one.
void Print(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fputs(line, stdout);
    g_text += line;
}

const char* Mark(bool ok) { return ok ? "ok" : "MISSED"; }

// The sweeps are in the order of the list of pictures, and the reports are in the order of
// kNetworks. The tables depend on both, as they address pictures and networks by index.
struct NetworkReport {
    std::vector<Sweep> sweeps;
    Shape shape;
    double faceDark = 0.0;      // a face at 0.2 after the curve (network 1)
    double faceLoss = 0.0;      // the most the picture lost by a face being marked
    double faceLitShift = 0.0;  // how far a lit face moved the curve
    ClipResult steady, ramp;
};

// The pictures, the fusions and the report's sweeps are read with the same index, so all three
// need the same length and order.
void PlotNetwork(const std::string& folder, const Network& net, const std::vector<SweptPicture>& pictures,
                 const std::vector<FusionSweep>& fusions, const NetworkReport& report) {
    std::vector<double> evs(kSteps);
    for (int s = 0; s < kSteps; ++s) {
        evs[static_cast<size_t>(s)] = EvAt(s);
    }
    Panel luma{"mean output luma against EV", "EV", "luma", -3.0, 2.0, 0.0, 1.0, {}, {}};
    Panel residual{"residual (stops of linear light) against EV; points: fusion",
                   "EV",
                   "stops",
                   -3.0,
                   2.0,
                   -3.0,
                   2.0,
                   {},
                   {-1.0, 0.0, 0.3}};
    Panel colour{"colourfulness over the original's (above 0 EV: the capture's)",
                 "EV",
                 "ratio",
                 -3.0,
                 2.0,
                 0.6,
                 1.5,
                 {},
                 {0.85, 1.15}};
    Panel white{"transfer slope at white", "EV", "slope", -3.0, 2.0, 0.0, 3.0, {}, {0.5}};
    for (size_t p = 0; p < pictures.size(); ++p) {
        const Sweep& s = report.sweeps[p];
        // The colour is tied to the picture. Its line and the points of its fusion match in the
        // residual panel, and the points have an empty label so that the legend names each picture
        // once.
        const cv::Scalar c = PaletteColour(p);
        const std::string label = pictures[p].picture.name;
        luma.series.push_back({evs, {s.luma.begin(), s.luma.end()}, c, false, label});
        residual.series.push_back({evs, {s.residual.begin(), s.residual.end()}, c, false, label});
        residual.series.push_back(
            {evs, {fusions[p].residual.begin(), fusions[p].residual.end()}, c, true, ""});
        if (IsColoured(pictures[p])) {
            colour.series.push_back({evs, {s.colour.begin(), s.colour.end()}, c, false, label});
        }
        white.series.push_back({evs, {s.whiteSlope.begin(), s.whiteSlope.end()}, c, false, ""});
    }
    std::vector<double> frames;
    for (size_t n = 0; n < report.ramp.midGain.size(); ++n) {
        frames.push_back(static_cast<double>(n));
    }
    // The upper end of the x axis is at least 1, so the panel still has a range when the clip
    // broke off before its first frame.
    Panel ramp{"slow ramp (-1.5 to -1.2 EV and back): gain at 0.25 per frame",
               "frame",
               "gain",
               0.0,
               static_cast<double>(std::max<size_t>(frames.size(), 1)),
               0.8,
               2.0,
               {},
               {}};
    ramp.series.push_back({frames, report.ramp.midGain, PaletteColour(0), false, ""});
    if (!KorvelEval::WritePanels(folder + "/" + LowerName(net) + ".png",
                                 "network " + std::to_string(net.index) + " (" + net.name + ")",
                                 {luma, residual, colour, white, ramp}, 2)) {
        Failure(std::string("cannot write the plot of ") + net.name);
    }
}

// Capture, the five networks, fusion and CLAHE at -2, 0 and +1.5 EV, each tile at half size.
void WriteSheet(const std::string& folder, const SweptPicture& sp) {
    const int tileW = kWidth / 2;
    const int tileH = kHeight / 2;
    const double evs[] = {-2.0, 0.0, 1.5};
    // Three rows of eight tiles below a strip of 20 pixels for the headings. The eight are the
    // capture, the five networks, the fusion and CLAHE, so the order of the tiles pushed below has
    // to match the headings.
    cv::Mat sheet(3 * tileH + 20, 8 * tileW, CV_8UC3, cv::Scalar(255, 255, 255));
    const char* heads[] = {"capture", "0 aioff", "1 aion", "2 vivid",
                           "3 front", "4 prof.", "fusion", "CLAHE"};
    for (int c = 0; c < 8; ++c) {
        cv::putText(sheet, heads[c], cv::Point(c * tileW + 4, 14), cv::FONT_HERSHEY_SIMPLEX, 0.45,
                    cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
    }
    for (int r = 0; r < 3; ++r) {
        const Capture capture = CaptureAt(sp.picture, static_cast<float>(evs[r]));
        std::vector<cv::Mat> tiles{ToBgr8(capture.rgb)};
        for (const Network& net : kNetworks) {
            Curves curves;
            tiles.push_back(RunOnce(net, capture, sp.aeLV, {}, curves) ? ToBgr8(RenderRgb(capture, curves))
                                                                       : cv::Mat(kHeight, kWidth, CV_8UC3));
        }
        tiles.push_back(Fusion(sp.picture, evs[r]));
        tiles.push_back(Clahe(tiles.front()));
        for (int c = 0; c < 8; ++c) {
            cv::Mat small;
            // INTER_AREA averages the pixels that fall together, which avoids moiré when
            // shrinking.
            cv::resize(tiles[static_cast<size_t>(c)], small, cv::Size(tileW, tileH), 0, 0, cv::INTER_AREA);
            small.copyTo(sheet(cv::Rect(c * tileW, 20 + r * tileH, tileW, tileH)));
        }
        // std::to_string writes six decimals, so the text is cut to four characters: -2.0, +0.00
        // and +1.50. The plus is added by hand because to_string gives none.
        cv::putText(sheet, (evs[r] >= 0 ? "+" : "") + std::to_string(evs[r]).substr(0, 4) + " EV",
                    cv::Point(4, 20 + r * tileH + tileH - 6), cv::FONT_HERSHEY_SIMPLEX, 0.45,
                    cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    }
    std::string name = sp.picture.name;
    // Cuts at the first dot, so Dune.jpg becomes sheet-Dune.png. A name without a dot stays whole,
    // since substr accepts npos as a length.
    name = name.substr(0, name.find('.'));
    if (!cv::imwrite(folder + "/sheet-" + name + ".png", sheet)) {
        Failure("cannot write the sheet of " + name);
    }
}

// Faces on the networks with a face input: a dark face (0.2 at 0 EV) and a lit one (0.5) painted
// into `sp`, at -2 and 0 EV; per row the capture, each face network without and with the face
// rectangle (drawn on the tile with it), and the fusion. Tiles at two thirds of the frame size.
void WriteFaceSheet(const std::string& folder, const SweptPicture& sp, const Rect& face) {
    const int tileW = kWidth * 2 / 3;
    const int tileH = kHeight * 2 / 3;
    // Pointers into kNetworks, taken by reference in the loop so that they stay valid after it.
    std::vector<const Network*> faceNets;
    for (const Network& net : kNetworks) {
        if (net.faceInput) {
            faceNets.push_back(&net);
        }
    }
    // One column for the capture, one for the fusion and two for each network with a face input;
    // two such networks give six columns.
    const int columns = 2 + 2 * static_cast<int>(faceNets.size());
    const struct {
        float level;
        float ev;
    } rows[] = {{0.2f, -2.0f}, {0.2f, 0.0f}, {0.5f, -2.0f}, {0.5f, 0.0f}};
    const int rowCount = static_cast<int>(std::size(rows));
    cv::Mat sheet(rowCount * tileH + 20, columns * tileW, CV_8UC3, cv::Scalar(255, 255, 255));
    std::vector<std::string> heads{"capture"};
    for (const Network* net : faceNets) {
        heads.push_back(std::to_string(net->index) + " " + LowerName(*net) + ", no face");
        heads.push_back(std::to_string(net->index) + " " + LowerName(*net) + ", face");
    }
    heads.push_back("fusion");
    for (int c = 0; c < columns; ++c) {
        cv::putText(sheet, heads[static_cast<size_t>(c)], cv::Point(c * tileW + 4, 14),
                    cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(0, 0, 0), 1, cv::LINE_AA);
    }
    const double scale = static_cast<double>(tileW) / kWidth;
    // The rectangle is in frame coordinates while the tiles are smaller, so it is scaled by the
    // same factor as the tiles.
    const cv::Rect marked(static_cast<int>(face.x * scale), static_cast<int>(face.y * scale),
                          static_cast<int>(face.w * scale), static_cast<int>(face.h * scale));
    for (int r = 0; r < rowCount; ++r) {
        // Painted into a copy, so the caller's picture stays free of faces and each row starts
        // from the same background.
        Picture painted = sp.picture;
        PaintFace(painted, face, rows[r].level);
        const Capture capture = CaptureAt(painted, rows[r].ev);
        std::vector<cv::Mat> tiles{ToBgr8(capture.rgb)};
        for (const Network* net : faceNets) {
            for (bool withFace : {false, true}) {
                Curves curves;
                const std::vector<Rect> faces = withFace ? std::vector<Rect>{face} : std::vector<Rect>{};
                tiles.push_back(RunOnce(*net, capture, sp.aeLV, faces, curves)
                                    ? ToBgr8(RenderRgb(capture, curves))
                                    : cv::Mat(kHeight, kWidth, CV_8UC3));
            }
        }
        tiles.push_back(Fusion(painted, rows[r].ev));
        for (int c = 0; c < columns; ++c) {
            cv::Mat small;
            cv::resize(tiles[static_cast<size_t>(c)], small, cv::Size(tileW, tileH), 0, 0, cv::INTER_AREA);
            // The pairs start at column 1, without the face first, so the even columns after 0 are
            // the runs that were told of it. The frame is drawn after shrinking, which keeps its
            // line one pixel wide.
            if (c > 0 && c < columns - 1 && c % 2 == 0) {
                cv::rectangle(small, marked, cv::Scalar(0, 200, 255), 1);
            }
            small.copyTo(sheet(cv::Rect(c * tileW, 20 + r * tileH, tileW, tileH)));
        }
        char label[48];
        std::snprintf(label, sizeof(label), "face %.1f, %+.0f EV", static_cast<double>(rows[r].level),
                      static_cast<double>(rows[r].ev));
        cv::putText(sheet, label, cv::Point(4, 20 + r * tileH + tileH - 6), cv::FONT_HERSHEY_SIMPLEX, 0.45,
                    cv::Scalar(255, 255, 255), 1, cv::LINE_AA);
    }
    if (!cv::imwrite(folder + "/sheet-faces.png", sheet)) {
        Failure("cannot write the face sheet");
    }
}

}  // namespace

// Works in stages that build on each other: the pictures, their fusions, then for each network the
// sweeps, faces, clips and plot, and after that the tables, targets and sheets. The fusions come
// before the networks because they do not depend on them and serve all of them. The exit code is 2
// for wrong usage, 1 for failures, 3 for missed targets and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [PHOTO ...]\n", argv[0]);
        return 2;
    }
    // Set before the first network runs, so that the library's log lines do not mix with the
    // printed tables.
    HostLogSetSink(Quiet, nullptr);
    const std::string folder = argv[1];
    std::vector<SweptPicture> pictures;
    // The order matters further down, where pictures are picked by position: 0 is the daylight
    // scene, 2 and 3 are dusk and night, 4 is the page of the high-key target, and the photographs
    // start at 7. A new scene has to keep these positions or change those uses with it.
    const struct {
        Scene scene;
        int32_t aeLV;
        Kind kind;
    } scenes[] = {
        {Scene::kDaylight, kDaylightLv, Kind::kDaylight}, {Scene::kLowKey, kDaylightLv, Kind::kLowKey},
        {Scene::kDusk, kDuskLv, Kind::kLowLight},         {Scene::kNight, kNightLv, Kind::kLowLight},
        {Scene::kPaper, kDaylightLv, Kind::kHighKey},     {Scene::kBacklit, kDaylightLv, Kind::kBacklit},
        {Scene::kColours, kDaylightLv, Kind::kColours}};
    for (const auto& s : scenes) {
        pictures.push_back({GeneratedScene(s.scene), s.aeLV, s.kind});
    }
    // With only the output folder given, this range is empty and the default list below is used.
    std::vector<std::string> photos(argv + 2, argv + argc);
    if (photos.empty()) {
        for (const char* name : {"Aqua", "Blinds", "Dune", "FreshFlower", "Garden", "GreenMeadow", "LadyBird",
                                 "RainDrops", "Storm", "TwoWings", "Wood", "YellowFlower"}) {
            photos.push_back(std::string("/usr/share/backgrounds/mate/nature/") + name + ".jpg");
        }
    }
    for (const std::string& path : photos) {
        SweptPicture sp{{}, kDaylightLv, Kind::kDaylight};
        if (!LoadPicture(path, sp.picture)) {
            // An unreadable photograph is left out and the rest is still measured, but the counted
            // failure makes the verdict FAILED. The pictures after it move up by one position.
            Failure("cannot read " + path);
            continue;
        }
        // Two of the packaged photographs are not normal exposures at 0 EV.
        sp.kind = sp.picture.name == "FreshFlower.jpg" ? Kind::kLowKey
                  : sp.picture.name == "Wood.jpg"      ? Kind::kHighKey
                                                       : Kind::kDaylight;
        pictures.push_back(sp);
    }
    std::vector<FusionSweep> fusions;
    for (const SweptPicture& sp : pictures) {
        fusions.push_back(SweepFusion(sp));
    }

    std::vector<NetworkReport> reports;
    for (const Network& net : kNetworks) {
        // A new report per network, so the worst shape is gathered over all pictures of this
        // network and none of another.
        NetworkReport report;
        for (size_t p = 0; p < pictures.size(); ++p) {
            report.sweeps.push_back(SweepNetwork(net, pictures[p], fusions[p], report.shape));
        }
        // Faces in the generated daylight scene and Garden (when installed), at -2, 0 and +1.5 EV.
        const Rect& face = kFaceRect;
        // Index 11 is Garden when the default list was read in full: seven scenes, then Aqua,
        // Blinds, Dune and FreshFlower at 7 to 10. With 11 pictures or fewer the daylight scene is
        // taken twice, which repeats the work without changing the maxima.
        for (size_t p : {size_t{0}, pictures.size() > 11 ? size_t{11} : size_t{0}}) {
            for (float level : {0.2f, 0.35f, 0.5f, 0.7f}) {
                Picture painted = pictures[p].picture;
                PaintFace(painted, face, level);
                for (float ev : {-2.0f, 0.0f, 1.5f}) {
                    const Capture capture = CaptureAt(painted, ev);
                    Curves with;
                    Curves without;
                    // Both runs see the same painted capture and differ only in the rectangle, so
                    // a difference between the curves comes from the face being marked.
                    if (!RunOnce(net, capture, kDaylightLv, {face}, with) ||
                        !RunOnce(net, capture, kDaylightLv, {}, without)) {
                        continue;
                    }
                    // Starts at zero and takes the largest loss, so a picture that gets brighter
                    // with a marked face does not count against the network.
                    report.faceLoss = std::max(
                        report.faceLoss, Render(capture, without).meanLuma - Render(capture, with).meanLuma);
                    double before = 0.0;
                    double after = 0.0;
                    double afterWithout = 0.0;
                    MeanBeforeAfter(capture.luma, with, face, before, after);
                    MeanBeforeAfter(capture.luma, without, face, before, afterWithout);
                    // Comparing floats with == works here because the values come unchanged from
                    // the same literals in the loops. Only the daylight scene sets this figure.
                    if (ev == 0.0f && level == 0.2f && p == 0) {
                        report.faceDark = after;
                    }
                    // Takes in the levels 0.5 and 0.7 on both pictures. What counts is the mean
                    // inside the face, with the face marked against the same area without.
                    if (ev == 0.0f && level >= 0.5f) {
                        report.faceLitShift = std::max(report.faceLitShift, std::fabs(after - afterWithout));
                    }
                }
            }
        }
        // Forty frames at the same -1 EV: apart from the noise nothing changes, so the gains
        // should stay where they are. The last frame is compared with frame 0.
        report.steady = RunClip(net, pictures[0].picture, std::vector<float>(40, -1.0f), 0);
        // Forty frames of hold, sixty up to -1.2 EV, sixty down and forty of hold again make 200.
        // A step of 0.005 EV is a factor of 1.0035, the 0.35 % per frame in the name of the
        // target.
        std::vector<float> ramp(40, -1.5f);
        for (int n = 1; n <= 60; ++n) {
            ramp.push_back(-1.5f + 0.005f * static_cast<float>(n));
        }
        // Starts at 59 so that the peak is not repeated, and runs down to 0, which is -1.5 EV
        // again.
        for (int n = 59; n >= 0; --n) {
            ramp.push_back(-1.5f + 0.005f * static_cast<float>(n));
        }
        ramp.insert(ramp.end(), 40, -1.5f);
        // Frame 39 is the last one of the first hold. The curve has had time to settle there,
        // which makes it the fair point to compare the end with.
        report.ramp = RunClip(net, pictures[0].picture, ramp, 39);
        PlotNetwork(folder, net, pictures, fusions, report);
        reports.push_back(report);
    }

    Print(
        "Reference models on %zu pictures, -3 to +2 EV in 0.1 EV steps (%d frames a picture and network)\n\n",
        pictures.size(), kSteps);
    Print("%-16s %-9s %4s %6s |", "picture", "kind", "aeLV", "fusion");
    for (const Network& net : kNetworks) {
        Print(" %-36s|", net.name);
    }
    Print("\n%-31s %6s |", "", "r+1.5");
    for (size_t n = 0; n < reports.size(); ++n) {
        Print(" %6s %6s %6s %5s %5s %4s |", "res-2", "res0", "r+1.5", "fall", "exc", "fus");
    }
    Print("\n");
    for (size_t p = 0; p < pictures.size(); ++p) {
        // The capture's own mean luma at +1.5 EV. Dividing by it gives the fusion the same ratio
        // that the networks have in their r+1.5 column.
        const double capturedOver = Render(CaptureAt(pictures[p].picture, 1.5f), NeutralCurves()).meanLuma;
        Print("%-16s %-9s %4d %6.3f |", pictures[p].picture.name.c_str(), KindName(pictures[p].kind),
              pictures[p].aeLV, fusions[p].luma[StepAt(1.5)] / capturedOver);
        for (const NetworkReport& r : reports) {
            const Sweep& s = r.sweeps[p];
            Print(" %+6.2f %+6.2f %6.3f %5.3f %+5.2f %4.2f |", s.residual[StepAt(-2.0)],
                  s.residual[StepAt(0.0)], s.ratio[StepAt(1.5)], s.worstFall, s.worstExcessAll,
                  s.fusionDistance);
        }
        Print("\n");
    }
    Print(
        "\nres-2, res0: residual in stops of linear light against the original at -2 and 0 EV; r+1.5: mean\n"
        "luma ratio at +1.5 EV; fall: the largest fall of mean output luma over one 0.1 EV step; exc: the\n"
        "largest rise beyond the capture's over one step (stops), over the whole sweep; fus: mean distance\n"
        "in stops to the fusion of the bracket at -2, 0, +2 EV around each capture; fusion r+1.5: the same\n"
        "ratio for the fusion, the reference rendering.\n\n");

    // Where the output outruns the capture: the step, and the dip against the capture that the
    // clipping gives back (the output at the same EV over the capture, in stops).
    Print("output rising faster than the capture by more than 0.01 stops a step:\n");
    Print("%-16s %-14s %7s %5s %7s %5s\n", "picture", "network", "excess", "at EV", "dip", "at EV");
    for (size_t p = 0; p < pictures.size(); ++p) {
        for (size_t n = 0; n < reports.size(); ++n) {
            const Sweep& s = reports[n].sweeps[p];
            // Rows appear only above the limit that the targets use, so an empty list means that
            // no picture exceeded it.
            if (s.worstExcessAll > 0.01) {
                Print("%-16s %-14s %+7.3f %+5.1f %+7.3f %+5.1f\n", pictures[p].picture.name.c_str(),
                      kNetworks[n].name, s.worstExcessAll, s.worstExcessEv, s.dip, s.dipEv);
            }
        }
    }
    Print("\n");

    // Vivid against its aim, per coloured picture: the lowest over the sweep up to 0 EV.
    Print(
        "vivid up to 0 EV, the lowest colourfulness over its aim (1.10, or 98 %% of the room that the\n"
        "gamut leaves), and that room:\n");
    for (size_t n = 0; n < reports.size(); ++n) {
        if (kNetworks[n].index != 2) {
            continue;
        }
        for (size_t p = 0; p < pictures.size(); ++p) {
            if (IsColoured(pictures[p])) {
                const Sweep& s = reports[n].sweeps[p];
                Print(" %s %.3f (room %.2f)", pictures[p].picture.name.c_str(), s.vividBelowRoom,
                      s.vividRoom);
            }
        }
    }
    Print("\n\n");

    // Targets.
    Print("%-62s", "target");
    for (const Network& net : kNetworks) {
        Print(" %14s", net.name);
    }
    Print("\n");
    // A target that does not apply to a network (a face target on a network without a face
    // input) shows a dash, neither ok nor MISSED.
    int missed = 0;
    // Prints one line of the table and counts the misses. For each network, applies decides
    // whether the target holds, measure gives the figure and ok judges it. A network that the
    // target does not apply to gets a dash and adds nothing to the count that later decides the
    // verdict and the exit code.
    auto rowFor = [&](const char* name, auto applies, auto measure, auto ok, const char* format) {
        Print("%-62s", name);
        for (size_t n = 0; n < reports.size(); ++n) {
            if (!applies(n)) {
                Print("       \u2013       ");
                continue;
            }
            const double value = measure(n);
            char cell[32];
            std::snprintf(cell, sizeof(cell), format, value);
            const bool met = ok(n, value);
            missed += met ? 0 : 1;
            Print(" %7s %6s", cell, Mark(met));
        }
        Print("\n");
    };
    const auto everyNetwork = [](size_t) { return true; };
    auto row = [&](const char* name, auto measure, auto ok, const char* format) {
        rowFor(name, everyNetwork, measure, ok, format);
    };
    // Takes the worst figure over the pictures that keep lets through: the largest when a target
    // sets an upper limit, the smallest when it sets a lower one. The start value would pass for a
    // result if no picture were let through, but each filter used here accepts at least one
    // generated scene.
    auto worst = [&](size_t n, auto pick, auto keep, bool largest) {
        double value = largest ? -1e9 : 1e9;
        for (size_t p = 0; p < pictures.size(); ++p) {
            if (keep(pictures[p])) {
                const double v = pick(reports[n].sweeps[p]);
                value = largest ? std::max(value, v) : std::min(value, v);
            }
        }
        return value;
    };
    auto all = [](const SweptPicture&) { return true; };
    auto isDaylight = [](const SweptPicture& sp) { return sp.kind == Kind::kDaylight; };
    auto lowLight = [](const SweptPicture& sp) { return sp.kind == Kind::kLowLight; };
    // Tests the network's own index and not its position. This network has wider limits for the
    // residual at -2 EV and for the ratio at +1.5 EV.
    const auto pro = [](size_t n) { return kNetworks[n].index == 4; };
    row(
        "mean output luma never falls (largest fall a step <= 0.005)",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.worstFall; }, all, true);
        },
        [](size_t, double v) { return v <= 0.005; }, "%.4f");
    row(
        "rises no faster than the capture up to 0 EV (excess <= 0.01 st)",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.worstExcessLift; }, all, true);
        },
        [](size_t, double v) { return v <= 0.01; }, "%+.3f");
    row(
        "  over the whole sweep (the shoulder above 0 EV)",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.worstExcessAll; }, all, true);
        },
        [](size_t, double v) { return v <= 0.01; }, "%+.3f");
    row(
        "daylight residual at -2 EV >= -1.0 (network 4: -1.5), worst",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.residual[StepAt(-2.0)]; }, isDaylight, false);
        },
        [&](size_t n, double v) { return v >= (pro(n) ? -1.5 : -1.0); }, "%+.2f");
    row(
        "daylight residual at -2 EV <= +0.3, worst",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.residual[StepAt(-2.0)]; }, isDaylight, true);
        },
        [](size_t, double v) { return v <= 0.3; }, "%+.2f");
    // The absolute value is taken before the maximum, so a picture that came out 0.2 stops too
    // dark is not hidden by one that is slightly too bright.
    row(
        "daylight residual at 0 EV within +-0.1, worst |r|",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return std::fabs(s.residual[StepAt(0.0)]); }, isDaylight, true);
        },
        [](size_t, double v) { return v <= 0.1; }, "%.3f");
    row(
        "dusk / night at 0 EV lifted <= 0.3 stops, worst",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.residual[StepAt(0.0)]; }, lowLight, true);
        },
        [](size_t, double v) { return v <= 0.3; }, "%+.2f");
    row(
        "dusk / night 1st-percentile luma up <= 0.02",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.lowLift; }, lowLight, true);
        },
        [](size_t, double v) { return v <= 0.02; }, "%+.3f");
    row(
        "daylight ratio at +1.5 EV <= 0.90 (network 4: 0.95), worst",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.ratio[StepAt(1.5)]; }, isDaylight, true);
        },
        [&](size_t n, double v) { return v <= (pro(n) ? 0.95 : 0.90); }, "%.3f");
    // Picture 4 is the generated page. Photographs of the same kind are not judged here.
    row(
        "high-key page at 0 EV ratio >= 0.99",
        [&](size_t n) { return reports[n].sweeps[4].ratio[StepAt(0.0)]; },
        [](size_t, double v) { return v >= 0.99; }, "%.3f");
    row(
        "colourfulness up to 0 EV >= 0.85, lowest",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.colourBelowNormal; }, IsColoured, false);
        },
        [](size_t, double v) { return v >= 0.85; }, "%.3f");
    rowFor(
        "vivid up to 0 EV: 1.10, or 98 % of the gamut's room, reached",
        [](size_t n) { return kNetworks[n].index == 2; },
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return s.vividBelowRoom; }, IsColoured, false);
        },
        [](size_t, double v) { return v >= 1.0; }, "%.3f");
    // The minimum covers the whole array, so the steps up to 0 EV count here as well, with the
    // original as their base.
    row(
        "colourfulness above 0 EV, against the capture, >= 0.85, lowest",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return *std::min_element(s.colour.begin(), s.colour.end()); },
                IsColoured, false);
        },
        [](size_t, double v) { return v >= 0.85; }, "%.3f");
    // The wider limit for network 2 leaves it space above its own aim of 1.10.
    row(
        "colourfulness <= 1.15 (vivid 1.30), highest",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return *std::max_element(s.colour.begin(), s.colour.end()); },
                IsColoured, true);
        },
        [](size_t n, double v) { return v <= (kNetworks[n].index == 2 ? 1.30 : 1.15); }, "%.3f");
    row(
        "slope at white >= 0.5, lowest",
        [&](size_t n) {
            return worst(
                n, [](const Sweep& s) { return *std::min_element(s.whiteSlope.begin(), s.whiteSlope.end()); },
                all, false);
        },
        [](size_t, double v) { return v >= 0.5; }, "%.2f");
    const auto faceInput = [](size_t n) { return kNetworks[n].faceInput; };
    rowFor(
        "a face at 0.2 (0 EV) reaches 0.42-0.6 (networks with faces)", faceInput,
        [&](size_t n) { return reports[n].faceDark; }, [](size_t, double v) { return v >= 0.42 && v <= 0.6; },
        "%.3f");
    // Holds for networks without a face input too: marking a face must not cost them any
    // brightness either.
    row(
        "with a face never darker (largest loss of mean luma)", [&](size_t n) { return reports[n].faceLoss; },
        [](size_t, double v) { return v <= 0.002; }, "%.4f");
    rowFor(
        "a lit face leaves the face's luma (largest shift)", faceInput,
        [&](size_t n) { return reports[n].faceLitShift; }, [](size_t, double v) { return v <= 0.01; },
        "%.4f");
    row(
        "steady clip: largest frame-to-frame gain change < 0.01",
        [&](size_t n) { return reports[n].steady.largest; }, [](size_t, double v) { return v < 0.01; },
        "%.4f");
    row(
        "slow ramp (0.35 %/frame): largest change < 0.01", [&](size_t n) { return reports[n].ramp.largest; },
        [](size_t, double v) { return v < 0.01; }, "%.4f");
    row(
        "slow ramp: back at the start, largest difference < 0.01",
        [&](size_t n) { return reports[n].ramp.endToStart; }, [](size_t, double v) { return v < 0.01; },
        "%.4f");
    // The table prints numbers, so the flag becomes 1 or 0 and is judged against 0.5.
    row(
        "transfer monotone", [&](size_t n) { return reports[n].shape.monotone ? 1.0 : 0.0; },
        [](size_t, double v) { return v > 0.5; }, "%.0f");
    row(
        "largest slope <= 3", [&](size_t n) { return reports[n].shape.slope; },
        [](size_t, double v) { return v <= 3.0; }, "%.2f");
    // Gain code 4096 is a factor of 4096 / 4095.875, about 1.00003. The limit is written as this
    // quotient so that the code for white itself passes.
    row(
        "transfer at white <= 1 (gain code 4096)", [&](size_t n) { return reports[n].shape.white; },
        [](size_t, double v) { return v <= 4096.0 / 4095.875; }, "%.4f");
    row(
        "gain turns <= 2", [&](size_t n) { return static_cast<double>(reports[n].shape.turns); },
        [](size_t, double v) { return v <= 2.0; }, "%.0f");
    // For information only: the judgement accepts each value, so this row never adds to the
    // misses.
    row(
        "mean distance to the fusion (stops), daylight pictures",
        [&](size_t n) {
            double sum = 0.0;
            int count = 0;
            for (size_t p = 0; p < pictures.size(); ++p) {
                if (isDaylight(pictures[p])) {
                    sum += reports[n].sweeps[p].fusionDistance;
                    ++count;
                }
            }
            return count > 0 ? sum / count : 0.0;
        },
        [](size_t, double) { return true; }, "%.2f");

    // The sheets come before the verdict, so that one that cannot be written is counted in it.
    WriteFaceSheet(folder, pictures[0], kFaceRect);
    for (size_t p : {size_t{0}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{6}}) {
        if (p < pictures.size()) {
            WriteSheet(folder, pictures[p]);
        }
    }
    // The photographs start at 7. They are chosen by name because their positions depend on the
    // arguments and on which files could be read.
    for (size_t p = 7; p < pictures.size(); ++p) {
        const std::string& name = pictures[p].picture.name;
        if (name == "Aqua.jpg" || name == "Blinds.jpg" || name == "Dune.jpg" || name == "Garden.jpg" ||
            name == "RainDrops.jpg" || name == "Storm.jpg") {
            WriteSheet(folder, pictures[p]);
        }
    }
    // The verdict: a run with a refused frame or an unreadable picture proves nothing (exit 1); a
    // run that measured everything but missed a target says so (exit 3), so that no script can
    // take either for a pass.
    if (g_failures > 0) {
        Print("\nverdict: FAILED, %d frames, pictures or outputs failed; the figures above are not valid\n",
              g_failures);
    } else if (missed > 0) {
        Print("\nverdict: %d targets MISSED\n", missed);
    } else {
        Print("\nverdict: every target met\n");
    }
    // The verdict has been printed by now, so the file contains it. A failure to write the file
    // can no longer appear there; it shows on stderr and in the exit code.
    bool written = false;
    if (std::FILE* file = std::fopen((folder + "/evaluation.txt").c_str(), "w")) {
        written = std::fputs(g_text.c_str(), file) >= 0;
        // fclose writes out what is still buffered and can fail even when fputs did not, for
        // example on a full disk. It stands first in the condition so that the file is closed in
        // either case.
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        Failure("cannot write " + folder + "/evaluation.txt");
    }
    // Looks at the failures again instead of reusing the verdict, since writing the file may have
    // added one.
    return g_failures > 0 ? 1 : (missed > 0 ? 3 : 0);
}
