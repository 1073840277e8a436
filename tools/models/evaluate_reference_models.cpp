// Evaluates the five reference networks the way a user meets them: photographs that Debian
// packages ship, shown at exposures from -3 to +2 EV, with painted faces, and as clips (a steady
// one with sensor noise and one with exposure jumps), all through libKorvel.so and the host runtime.
// Networks 0, 1, 3 and 4 run through KorvelCreate / KorvelProcess; network 2, which no enable table
// makes, through its AiTmc instance with the frame prepared as the engine prepares it.
//
// Usage: evaluate_reference_models OUT_FOLDER [PHOTO ...]
// Prints the tables and the figure for every target, writes OUT_FOLDER/<network>.png.
// Run by hand from a build whose device tree holds the models (see README.md); not a test.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "EvaluationPlot.h"
#include "ReferenceNetworkRun.h"
#include "ReferencePicture.h"
#include "hilog/host_log.h"

namespace {

using KorvelEval::PaletteColour;
using KorvelEval::Panel;
using KorvelEval::Series;
using namespace KorvelReference;

constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
constexpr size_t kTms = kTmsPoints;
constexpr size_t kCs = kCsPoints;
// The arrays in Report have one entry per value here, in this order. PrintReport looks up -2, 0
// and 1.5 by value, so these must stay in the table, and PlotReport divides by 10, the last index,
// to colour the gain curves.
const double kEvs[] = {-3.0, -2.5, -2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0};
constexpr size_t kEvCount = sizeof(kEvs) / sizeof(kEvs[0]);
// PrintReport starts a new line after five faces, which matches the five levels. It judges 0.15 as
// a dark face and 0.35 and above as lit ones; 0.25 is printed but not judged.
const float kFaceLevels[] = {0.15f, 0.25f, 0.35f, 0.5f, 0.7f};

// ---------------------------------------------------------------------------------------------
// Pictures and frames
// ---------------------------------------------------------------------------------------------
struct EvaluatedPicture : Picture {
    bool inTargets = true;  // low-key and high-key photographs are reported but not judged
};

// The network's name in the tables and file names.
std::string LowerName(const Network& net) {
    std::string name = net.name;
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// A frame: 10-bit planes (BT.601 full range) and the luma the curves are judged on.
struct FrameData {
    // MakeFrame fills the planes first and then derives packed from them, so a change to one plane
    // alone would leave the two out of step.
    std::vector<uint16_t> y, u, v;  // u, v: one per pixel pair
    std::vector<float> luma;        // y / 1023
    std::vector<uint8_t> packed;    // the camera's packed 10-bit YUV 4:2:2

    // Passes a pointer into packed, so the frame has to live as long as the result is used and
    // must not be refilled meanwhile.
    YuvFrame Yuv() { return YuvFrame{kHeight, kWidth, packed.data()}; }
    // The 8-bit semi-planar image the engine hands to the runtime's pre-processing.
    std::vector<uint8_t> SemiPlanar8(uint16_t rowLength) const;
};

// A pixel takes 20 bits, so a pair takes 5 bytes, and the row is rounded up to a multiple of 128
// bytes. A width of 960 would need 2400 bytes and get 2432.
uint32_t PackedStride() { return (static_cast<uint32_t>(kWidth) * 20u / 8u + 127u) & ~127u; }

// Encoded RGB (optionally with a face painted and noise) into a frame.
void MakeFrame(const Picture& picture, double ev, const Rect* face, float faceLevel, std::mt19937* noise,
               FrameData& frame) {
    // One EV is a factor of two: -2 EV gives 0.25 and +1 EV gives 2.
    const float scale = static_cast<float>(std::exp2(ev));
    frame.y.assign(kPixels, 0);
    frame.u.assign(kPixels / 2, 512);
    frame.v.assign(kPixels / 2, 512);
    frame.luma.assign(kPixels, 0.0f);
    // The grain has a standard deviation of two steps of the 10-bit scale.
    std::normal_distribution<float> grain(0.0f, 2.0f / 1023.0f);
    std::mt19937 skin(7);
    std::uniform_real_distribution<float> texture(0.85f, 1.15f);
    for (uint16_t row = 0; row < kHeight; ++row) {
        // Two neighbouring pixels share one U and one V, so the width must be even.
        for (uint16_t col = 0; col < kWidth; col += 2) {
            float cb = 0.0f;
            float cr = 0.0f;
            for (uint16_t k = 0; k < 2; ++k) {
                const size_t i = static_cast<size_t>(row) * kWidth + col + k;
                float rgb[3];
                ExposedRgb(picture, i, scale, rgb);
                // The right and bottom edges are exclusive: a face at x 400 with width 200 covers
                // columns 400 to 599.
                if (face != nullptr && col + k >= face->x && col + k < face->x + face->w && row >= face->y &&
                    row < face->y + face->h) {
                    // The face replaces the exposed picture colour, so its brightness comes from
                    // faceLevel and not from ev. The texture varies it by up to 15% and a slow
                    // wave by up to 8%.
                    const float shade = faceLevel * texture(skin) *
                                        (1.0f + 0.08f * std::sin(0.05f * (col + k)) * std::cos(0.04f * row));
                    rgb[0] = shade * 1.08f;
                    rgb[1] = shade * 0.97f;
                    rgb[2] = shade * 0.88f;
                }
                float luma = Luma(rgb);
                // Chroma is taken from the luma before the grain is added, so the noise changes
                // brightness only. The sums over both pixels are halved below.
                cb += 0.564f * (rgb[2] - luma);
                cr += 0.713f * (rgb[0] - luma);
                if (noise != nullptr) {
                    luma += grain(*noise);
                }
                frame.y[i] = LumaCode(luma);
                // Computed back from the stored code, so the measures use the same rounded luma
                // that goes into the packed frame.
                frame.luma[i] = static_cast<float>(frame.y[i]) / 1023.0f;
            }
            const size_t pair = (static_cast<size_t>(row) * kWidth + col) / 2;
            // Half the sum is the pair's mean, and 0.5 moves the neutral value to the middle of
            // the code range, since chroma can be negative.
            frame.u[pair] = LumaCode(0.5f + cb / 2.0f);
            frame.v[pair] = LumaCode(0.5f + cr / 2.0f);
        }
    }
    // Each pixel pair is one 40-bit little-endian group U, Y0, V, Y1.
    const uint32_t stride = PackedStride();
    // Bytes between the end of the pixels and the end of the stride stay zero.
    frame.packed.assign(static_cast<size_t>(stride) * kHeight, 0);
    for (uint16_t row = 0; row < kHeight; ++row) {
        uint8_t* line = &frame.packed[static_cast<size_t>(row) * stride];
        for (uint16_t col = 0; col < kWidth; col += 2) {
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            // The casts come before the shifts because Y1 ends at bit 39, beyond a 32-bit integer.
            // Each code must fit in 10 bits, or it would spill into its neighbour.
            const uint64_t group =
                static_cast<uint64_t>(frame.u[i / 2]) | static_cast<uint64_t>(frame.y[i]) << 10 |
                static_cast<uint64_t>(frame.v[i / 2]) << 20 | static_cast<uint64_t>(frame.y[i + 1]) << 30;
            for (int b = 0; b < 5; ++b) {
                // Columns 0 and 1 fill bytes 0 to 4 of the row, columns 2 and 3 bytes 5 to 9.
                line[col / 2 * 5 + static_cast<size_t>(b)] = static_cast<uint8_t>(group >> (8 * b));
            }
        }
    }
}

std::vector<uint8_t> FrameData::SemiPlanar8(uint16_t rowLength) const {
    // The chroma plane has as many rows as the luma plane, as 4:2:2 halves only the width, hence
    // the factor 2. rowLength must be at least kWidth; bytes beyond the picture stay zero.
    std::vector<uint8_t> image(static_cast<size_t>(rowLength) * kHeight * 2, 0);
    for (uint16_t row = 0; row < kHeight; ++row) {
        for (uint16_t col = 0; col < kWidth; ++col) {
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            // Dropping the two lowest bits maps 1023 to 255 and 512 to 128.
            image[static_cast<size_t>(row) * rowLength + col] = static_cast<uint8_t>(y[i] >> 2);
            const size_t chroma =
                static_cast<size_t>(rowLength) * kHeight + static_cast<size_t>(row) * rowLength + col;
            // Even columns take U and odd columns V of the same pair: columns 0 and 1 both read
            // entry 0 of their planes.
            image[chroma] = static_cast<uint8_t>((col % 2 == 0 ? u[i / 2] : v[i / 2]) >> 2);
        }
    }
    return image;
}

// Each call opens its own run and passes frame number 0, so no earlier frame can influence the
// curves. A failed Open skips Run, and the result is then false.
bool RunSingle(const Network& net, FrameData& frame, const Rect* face, Curves& curves) {
    NetworkRun run(net);
    return run.Open() &&
           run.Run(frame, face != nullptr ? std::vector<Rect>{*face} : std::vector<Rect>{}, 0, curves);
}

// ---------------------------------------------------------------------------------------------
// Measures
// ---------------------------------------------------------------------------------------------
struct Shape {
    // These defaults are a neutral start for Merge: the first measured curve replaces the
    // extremes, and a single falling transfer makes monotone false for good.
    int turns = 0;         // local extrema of the gain curve
    double slope = 0.0;    // largest local slope of the transfer
    bool monotone = true;  // transfer never falls
    double white = 0.0;    // transfer at white
    double satLow = 9.0;   // smallest Csp / Csn value
    double satHigh = 0.0;  // largest
};

// The transfer at point i is the input i / 64 times its gain. A constant gain of 1 therefore gives
// slope 1 and no turns.
Shape Measure(const Curves& curves) {
    Shape shape;
    int lastSign = 0;
    for (size_t i = 0; i + 1 < kTms; ++i) {
        const double t0 = static_cast<double>(i) / 64.0 * curves.gain[i];
        const double t1 = static_cast<double>(i + 1) / 64.0 * curves.gain[i + 1];
        shape.monotone = shape.monotone && t1 >= t0;
        // Neighbouring points are 1/64 apart, so multiplying the difference by 64 gives the slope.
        shape.slope = std::max(shape.slope, (t1 - t0) * 64.0);
        const float step = curves.gain[i + 1] - curves.gain[i];
        // A flat step keeps the last direction. Gains of 1.0, 1.2, 1.2, 1.1 count as one turn,
        // while 1.0, 1.2, 1.2, 1.3 count as none.
        const int sign = step > 0.0f ? 1 : (step < 0.0f ? -1 : 0);
        if (sign != 0) {
            shape.turns += lastSign != 0 && sign != lastSign ? 1 : 0;
            lastSign = sign;
        }
    }
    // The last point has input 1, so its gain is also its output.
    shape.white = curves.gain[kTms - 1];
    for (size_t i = 0; i < kCs; ++i) {
        shape.satLow =
            std::min({shape.satLow, static_cast<double>(curves.csp[i]), static_cast<double>(curves.csn[i])});
        shape.satHigh =
            std::max({shape.satHigh, static_cast<double>(curves.csp[i]), static_cast<double>(curves.csn[i])});
    }
    return shape;
}

// Keeps the worst value of each measure, so the total may mix values from different frames.
void Merge(Shape& total, const Shape& one) {
    total.turns = std::max(total.turns, one.turns);
    total.slope = std::max(total.slope, one.slope);
    total.monotone = total.monotone && one.monotone;
    total.white = std::max(total.white, one.white);
    total.satLow = std::min(total.satLow, one.satLow);
    total.satHigh = std::max(total.satHigh, one.satHigh);
}

// Compares the tone gain only; a change in the saturation curves does not show here.
double LargestChange(const Curves& a, const Curves& b) {
    double most = 0.0;
    for (size_t i = 0; i < kTms; ++i) {
        most = std::max(most, static_cast<double>(std::fabs(a.gain[i] - b.gain[i])));
    }
    return most;
}

// ---------------------------------------------------------------------------------------------
// One network
// ---------------------------------------------------------------------------------------------
struct Report {
    // The first three lists have one entry per picture, in the order of the picture list, which
    // PrintReport and PlotReport index in parallel.
    std::vector<std::array<double, kEvCount>> ratios;  // per picture
    std::vector<std::array<double, kEvCount>> whites;
    std::vector<std::array<double, kEvCount>> slopes;
    Shape shape;
    std::vector<Curves> sweepCurves;  // of the first picture, per EV
    // Faces: per picture and level, before and after; picture ratio.
    std::vector<std::array<double, 3>> faces;  // level, before, after
    // Filled together with faces, so the same index means the same painted face.
    std::vector<double> faceRatios;
    std::vector<double> steady;  // frame-to-frame largest gain change
    std::vector<double> jumps;
    std::vector<double> jumpRatios;
};

const char* Mark(bool ok) { return ok ? "ok" : "MISSED"; }

// Works in three passes: the exposure sweep, the painted faces and the clips. The first two start
// afresh for each frame, while a clip keeps one run open. The list must not be empty, because the
// clips use its first picture.
Report Evaluate(const Network& net, const std::vector<EvaluatedPicture>& pictures) {
    Report report;
    FrameData frame;
    for (size_t p = 0; p < pictures.size(); ++p) {
        std::array<double, kEvCount> ratios{};
        std::array<double, kEvCount> whites{};
        std::array<double, kEvCount> slopes{};
        for (size_t e = 0; e < kEvCount; ++e) {
            MakeFrame(pictures[p], kEvs[e], nullptr, 0.0f, nullptr, frame);
            Curves curves;
            if (!RunSingle(net, frame, nullptr, curves)) {
                std::fprintf(stderr, "%s: the library refused a frame\n", LowerName(net).c_str());
                // The zeros set above remain for this exposure, so the other values keep their
                // places under the right EV.
                continue;
            }
            ratios[e] = BrightnessRatio(frame.luma, curves);
            const Shape shape = Measure(curves);
            whites[e] = shape.white;
            slopes[e] = shape.slope;
            Merge(report.shape, shape);
            if (p == 0) {
                report.sweepCurves.push_back(curves);
            }
        }
        report.ratios.push_back(ratios);
        report.whites.push_back(whites);
        report.slopes.push_back(slopes);
    }
    const Rect face{400, 120, 200, 260};
    // At most four pictures with five levels each, so up to 20 face frames.
    for (size_t p = 0; p < pictures.size() && p < 4; ++p) {
        for (float level : kFaceLevels) {
            MakeFrame(pictures[p], 0.0, &face, level, nullptr, frame);
            Curves curves;
            if (!RunSingle(net, frame, &face, curves)) {
                continue;
            }
            double before = 0.0;
            double after = 0.0;
            // The two means cover the face rectangle only, while the ratio stored below covers the
            // whole picture.
            MeanBeforeAfter(frame.luma, curves, face, before, after);
            report.faces.push_back({level, before, after});
            report.faceRatios.push_back(BrightnessRatio(frame.luma, curves));
            // Curves from face frames count towards the shape limits as well; those from the clips
            // do not.
            Merge(report.shape, Measure(curves));
        }
    }
    // Clips through one handle, the temporal filter included.
    std::mt19937 noise(11);
    for (int clip = 0; clip < 2; ++clip) {
        // A new run for each clip keeps the filter state of the steady clip out of the one with
        // jumps. The noise generator is shared, and its fixed seed makes the evaluation
        // repeatable.
        NetworkRun run(net);
        if (!run.Open()) {
            continue;
        }
        Curves previous;
        for (uint32_t n = 0; n < 40; ++n) {
            // The steady clip stays at -1 EV. The other starts at 0 and jumps to -2 at frame 10,
            // to +1.5 at frame 20 and back to 0 at frame 30.
            const double ev = clip == 0 ? -1.0 : (n < 10 ? 0.0 : n < 20 ? -2.0 : n < 30 ? 1.5 : 0.0);
            MakeFrame(pictures[0], ev, nullptr, 0.0f, &noise, frame);
            Curves curves;
            if (!run.Run(frame, {}, n, curves)) {
                // Ends the clip, because the next change would otherwise be measured across a gap.
                break;
            }
            // The first frame has nothing to be compared with, so a full clip of 40 frames gives
            // 39 changes.
            if (n > 0) {
                (clip == 0 ? report.steady : report.jumps).push_back(LargestChange(previous, curves));
            }
            if (clip == 1) {
                report.jumpRatios.push_back(BrightnessRatio(frame.luma, curves));
            }
            previous = curves;
        }
    }
    return report;
}

double EvAt(size_t e) { return kEvs[e]; }

// Finds -2 at index 2, 0 at 6 and 1.5 at 9. A value that is not in the table gives 0, the index of
// -3 EV, so callers must ask for listed values only.
size_t EvIndex(double ev) {
    for (size_t e = 0; e < kEvCount; ++e) {
        if (std::fabs(kEvs[e] - ev) < 1e-9) {
            return e;
        }
    }
    return 0;
}

// A missed target is only printed and does not change the exit code of the program.
void PrintReport(const Network& net, const std::vector<EvaluatedPicture>& pictures, const Report& r) {
    std::printf("\n== network %u (%s)\n", net.index, LowerName(net).c_str());
    std::printf("brightness ratio (mean output luma / mean input luma)\n%-26s", "picture \\ EV");
    for (size_t e = 0; e < kEvCount; ++e) {
        std::printf(" %6.1f", EvAt(e));
    }
    std::printf("\n");
    for (size_t p = 0; p < r.ratios.size(); ++p) {
        std::printf("%-26s", (pictures[p].name + (pictures[p].inTargets ? "" : " (*)")).c_str());
        for (size_t e = 0; e < kEvCount; ++e) {
            std::printf(" %6.3f", r.ratios[p][e]);
        }
        std::printf("\n");
    }
    // The start values lie outside the expected results, so the first judged picture replaces
    // them.
    double lowAtMinus2 = 9.0, lowAt0 = 9.0, highAt0 = 0.0, highAt15 = 0.0, worstRise = -9.0;
    for (size_t p = 0; p < r.ratios.size(); ++p) {
        if (!pictures[p].inTargets) {
            continue;
        }
        lowAtMinus2 = std::min(lowAtMinus2, r.ratios[p][EvIndex(-2.0)]);
        lowAt0 = std::min(lowAt0, r.ratios[p][EvIndex(0.0)]);
        highAt0 = std::max(highAt0, r.ratios[p][EvIndex(0.0)]);
        highAt15 = std::max(highAt15, r.ratios[p][EvIndex(1.5)]);
        for (size_t e = 0; e + 1 < kEvCount; ++e) {
            // Compares neighbouring exposures: a ratio of 1.40 at -2 EV and 1.43 at -1.5 EV is a
            // rise of 0.03, above the tolerance of 0.02.
            worstRise = std::max(worstRise, r.ratios[p][e + 1] - r.ratios[p][e]);
        }
    }
    double faceDarkLow = 9.0, faceLitRise = -9.0, faceLitPicture = 0.0;
    for (size_t i = 0; i < r.faces.size(); ++i) {
        if (r.faces[i][0] < 0.2) {
            faceDarkLow = std::min(faceDarkLow, r.faces[i][2]);
        } else if (r.faces[i][0] >= 0.35f) {
            // The levels come from a float table, and 0.35f widened to double is slightly less
            // than 0.35. The condition above needs the float literal, or the 0.35 face would be
            // left out.
            faceLitRise = std::max(faceLitRise, r.faces[i][2] - r.faces[i][1]);
            faceLitPicture = std::max(faceLitPicture, r.faceRatios[i]);
        }
    }
    // An empty list gives 0, because max_element then returns the end iterator, which must not be
    // dereferenced.
    const double steady = r.steady.empty() ? 0.0 : *std::max_element(r.steady.begin(), r.steady.end());
    const double jump = r.jumps.empty() ? 0.0 : *std::max_element(r.jumps.begin(), r.jumps.end());
    std::printf("faces at 0 EV (level: before -> after, picture ratio):");
    for (size_t i = 0; i < r.faces.size(); ++i) {
        std::printf("%s %.2f: %.3f -> %.3f x%.3f", i % 5 == 0 ? "\n " : ";", r.faces[i][0], r.faces[i][1],
                    r.faces[i][2], r.faceRatios[i]);
    }
    std::printf(
        "\ncurves: gain turns at most %d, largest slope %.3f, transfer %s, at white at most %.5f, "
        "saturation [%.3f, %.3f]\n",
        r.shape.turns, r.shape.slope, r.shape.monotone ? "monotone" : "FALLS", r.shape.white, r.shape.satLow,
        r.shape.satHigh);
    std::printf("clips: steady largest frame-to-frame gain change %.5f; with exposure jumps %.4f\n", steady,
                jump);
    std::printf("targets (pictures without (*)):\n");
    std::printf("  ratio at -2 EV >= 1.35: min %.3f %s\n", lowAtMinus2, Mark(lowAtMinus2 >= 1.35));
    std::printf("  ratio at 0 EV in [0.95, 1.10]: [%.3f, %.3f] %s\n", lowAt0, highAt0,
                Mark(lowAt0 >= 0.95 && highAt0 <= 1.10));
    std::printf("  ratio at +1.5 EV <= 1.0: max %.3f %s\n", highAt15, Mark(highAt15 <= 1.0));
    std::printf("  non-increasing with EV (tol 0.02): largest rise %.3f %s\n", worstRise,
                Mark(worstRise <= 0.02));
    // The face limits are judged for this network alone; for the others a line gives the reason
    // instead.
    if (net.index == 1) {
        std::printf("  face 0.15 reaches >= 0.30: min %.3f %s\n", faceDarkLow, Mark(faceDarkLow >= 0.30));
        std::printf("  face >= 0.35 rises <= 0.08, picture <= x1.15: %.3f, x%.3f %s\n", faceLitRise,
                    faceLitPicture, Mark(faceLitRise <= 0.08 && faceLitPicture <= 1.15));
    } else {
        // A usable face makes the main camera's strategy choose network 1, so network 0's face rows
        // are network 1's; the other networks have no face input.
        std::printf("  faces: judged on network 1 only (%s)\n",
                    net.index == 0 ? "with a face the strategy runs network 1" : "no face input");
    }
    // Both limits are widened by half a step of kColourScale, so a value that is off by rounding
    // still passes.
    std::printf(
        "  saturation in [0.8, 2.4]: [%.3f, %.3f] %s\n", r.shape.satLow, r.shape.satHigh,
        Mark(r.shape.satLow >= 0.8 - 0.5 / kColourScale && r.shape.satHigh <= 2.4 + 0.5 / kColourScale));
    std::printf("  steady clip gain change < 0.01: %.5f %s\n", steady, Mark(steady < 0.01));
    // White is compared with 4096 / kToneScale instead of exactly 1, so that a code of 4096 on
    // that scale still passes.
    std::printf("  curves: monotone %s, slope <= 3 %s, white <= 1 %s, turns <= 2 %s\n",
                Mark(r.shape.monotone), Mark(r.shape.slope <= 3.0),
                Mark(r.shape.white <= 4096.0 / kToneScale), Mark(r.shape.turns <= 2));
}

bool PlotReport(const Network& net, const std::vector<EvaluatedPicture>& pictures, const Report& r,
                const std::string& path) {
    std::vector<Panel> panels;
    // The numbers are the x range and then the y range, and the last list holds the guides, which
    // repeat the limits printed by PrintReport. A value outside the ranges is drawn at the edge of
    // the plot.
    Panel ratio{"brightness ratio vs EV", "EV", "ratio", -3.0, 2.0, 0.6, 2.4, {}, {0.95, 1.0, 1.10, 1.35}};
    Panel white{"transfer at white vs EV", "EV", "T(1)", -3.0, 2.0, 0.95, 1.02, {}, {1.0}};
    Panel slope{"largest local slope vs EV", "EV", "slope", -3.0, 2.0, 0.0, 3.5, {}, {3.0}};
    for (size_t p = 0; p < r.ratios.size(); ++p) {
        // A picture has the same colour in all three panels. The palette has 12 colours, so a
        // thirteenth picture shares the colour of the first.
        Series a{{}, {}, PaletteColour(p)};
        Series b{{}, {}, PaletteColour(p)};
        Series c{{}, {}, PaletteColour(p)};
        for (size_t e = 0; e < kEvCount; ++e) {
            a.x.push_back(kEvs[e]);
            a.y.push_back(r.ratios[p][e]);
            b.x.push_back(kEvs[e]);
            b.y.push_back(r.whites[p][e]);
            c.x.push_back(kEvs[e]);
            c.y.push_back(r.slopes[p][e]);
        }
        ratio.series.push_back(a);
        white.series.push_back(b);
        slope.series.push_back(c);
    }
    Panel gains{"gain curves of " + pictures[0].name + ", -3 EV (blue) .. +2 EV",
                "input luma",
                "gain",
                0.0,
                1.0,
                0.0,
                3.0,
                {},
                {1.0}};
    for (size_t e = 0; e < r.sweepCurves.size(); ++e) {
        // Runs from blue at index 0 to red at index 10, in OpenCV's order of blue, green, red.
        Series s{{}, {}, cv::Scalar(255.0 * (1.0 - e / 10.0), 60.0, 255.0 * e / 10.0)};
        for (size_t i = 0; i < kTms; ++i) {
            s.x.push_back(static_cast<double>(i) / 64.0);
            s.y.push_back(r.sweepCurves[e].gain[i]);
        }
        gains.series.push_back(s);
    }
    Panel faces{
        "face mean before (x) and after (y), 0 EV", "before", "after", 0.0, 0.8, 0.0, 0.8, {}, {0.30}};
    // Marks faces whose brightness did not change; a point above it was lifted.
    Series diagonal{{0.0, 0.8}, {0.0, 0.8}, cv::Scalar(160, 160, 160)};
    Series points{{}, {}, PaletteColour(3), true};
    for (const auto& f : r.faces) {
        points.x.push_back(f[1]);
        points.y.push_back(f[2]);
    }
    faces.series = {diagonal, points};
    Panel clip{"largest gain change per frame: steady (blue), jumps (red)",
               "frame",
               "change",
               0.0,
               40.0,
               0.0,
               0.3,
               {},
               {0.01}};
    Series steady{{}, {}, PaletteColour(0)};
    Series jumps{{}, {}, PaletteColour(3)};
    for (size_t i = 0; i < r.steady.size(); ++i) {
        // Entry i compares frames i and i + 1, so it is drawn at the later one.
        steady.x.push_back(static_cast<double>(i + 1));
        steady.y.push_back(r.steady[i]);
    }
    for (size_t i = 0; i < r.jumps.size(); ++i) {
        jumps.x.push_back(static_cast<double>(i + 1));
        jumps.y.push_back(r.jumps[i]);
    }
    clip.series = {steady, jumps};
    // With three columns the first row shows ratio, gains and white, the second faces, clip and
    // slope.
    panels = {ratio, gains, white, faces, clip, slope};
    return KorvelEval::WritePanels(path, "network " + std::to_string(net.index) + " (" + LowerName(net) + ")",
                                   panels, 3);
}

void Quiet(void*, int, const char*, const char*) {}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [PHOTO ...]\n", argv[0]);
        return 2;
    }
    // Set before the first network run, so log messages passed to the sink are dropped and do not
    // mix with the tables.
    HostLogSetSink(Quiet, nullptr);
    const std::string out = argv[1];
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        paths.push_back(argv[i]);
    }
    if (paths.empty()) {
        const char* nature = "/usr/share/backgrounds/mate/nature/";
        for (const char* name : {"Aqua.jpg", "Blinds.jpg", "Dune.jpg", "Garden.jpg", "GreenMeadow.jpg",
                                 "LadyBird.jpg", "RainDrops.jpg", "Storm.jpg", "TwoWings.jpg",
                                 "YellowFlower.jpg", "FreshFlower.jpg", "Wood.jpg"}) {
            paths.push_back(std::string(nature) + name);
        }
    }
    // The generated picture comes first, so the list is never empty and the clips and the gain
    // plot do not depend on which photographs are installed. It counts towards the targets by
    // default.
    std::vector<EvaluatedPicture> pictures{{GeneratedPicture()}};
    for (const std::string& path : paths) {
        EvaluatedPicture picture;
        if (!LoadPicture(path, picture)) {
            // An unreadable photograph is left out without making the program fail.
            std::fprintf(stderr, "skipped (cannot read): %s\n", path.c_str());
            continue;
        }
        // A low-key and a high-key photograph: their 0 EV is not a normal exposure.
        picture.inTargets = picture.name != "FreshFlower.jpg" && picture.name != "Wood.jpg";
        pictures.push_back(std::move(picture));
    }
    bool ok = true;
    for (const Network& net : kNetworks) {
        const Report report = Evaluate(net, pictures);
        PrintReport(net, pictures, report);
        const std::string png = out + "/" + LowerName(net) + ".png";
        if (!PlotReport(net, pictures, report, png)) {
            std::fprintf(stderr, "cannot write %s\n", png.c_str());
            // The remaining networks are still evaluated, and the exit code becomes 1 at the end.
            ok = false;
        } else {
            std::printf("plot: %s\n", png.c_str());
        }
        // Shows each network's tables as soon as they are ready, even when the output goes to a
        // file or pipe and is buffered in larger blocks.
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
