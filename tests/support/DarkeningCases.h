// Darkening, moon-mode, dynamic-range clip and over-exposure gain cases that two levels run row
// for row: the unit tests on the cooking functions and the test-tree tests on whole frames
// through a handle. A row changed here changes both.
#ifndef KORVEL_TESTS_SUPPORT_DARKENING_CASES_H
#define KORVEL_TESTS_SUPPORT_DARKENING_CASES_H

#include <array>
#include <cstdint>
#include <vector>

namespace KorvelTest {

using DarkenEntries = std::array<float, 10>;

// One configured darkening table: light-level thresholds and the three factors at each.
struct DarkenTable {
    DarkenEntries thresholds;
    DarkenEntries darkRatio;
    DarkenEntries cspAmp;
    DarkenEntries csnAmp;
};

// Thresholds 0..90 in steps of 10; amplitudes small enough that a unit network output stays inside
// the saturation curves' fixed-point range.
inline const DarkenTable kRampDarkenTable = {
    {0, 10, 20, 30, 40, 50, 60, 70, 80, 90},
    {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F, 0.7F, 0.8F, 0.9F, 1.0F},
    {0.2F, 0.4F, 0.6F, 0.8F, 1.0F, 1.2F, 1.4F, 1.6F, 1.8F, 2.0F},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 3},
};

// The factors kRampDarkenTable gives at a light level.
struct DarkenLevelCase {
    int32_t aeLV;
    float tms;
    float csp;
    float csn;
};

inline const DarkenLevelCase kRampDarkenCases[] = {
    {15, 0.25F, 0.5F, 1.0F},  // half-way between the entries for 10 and 20
    {-5, 0.1F, 0.2F, 1.0F},   // below the first threshold: the first entry
    {20, 0.3F, 0.6F, 1.0F},   // exactly on a threshold
    {85, 0.95F, 1.9F, 2.0F}, {0, 0.1F, 0.2F, 1.0F},
    {500, 1.0F, 2.0F, 3.0F},  // above the last: the last entry
};

// Light levels at which the built-in table (no table configured) zeroes every factor.
inline const int32_t kBuiltInDarkenLevels[] = {-100, -5, 0, 150, 200, 300, 1000};

// kRampDarkenTable's ratios under thresholds whose first two are equal: the first entry, 0.1, at
// every light level.
inline const DarkenEntries kEqualFirstThresholds = {10, 10, 20, 30, 40, 50, 60, 70, 80, 90};
inline const int32_t kEqualFirstLevels[] = {-5, 5, 10, 15, 55, 500};

// Moon scenes (aiType 115) on the tele camera with a switch threshold of 20: the first moon frame
// decides the mode for good, 1 below the threshold, 0 at or above it.
constexpr float kMoonSwitchThd = 20.0F;
struct MoonFrame {
    int32_t aeLV;
    int8_t moonMode;
};
inline const std::vector<MoonFrame> kDarkFirstMoonFrames = {{10, 1}, {100, 1}, {300, 1}};
inline const std::vector<MoonFrame> kBrightFirstMoonFrames = {{30, 0}, {10, 0}, {5, 0}};

// The clip of the four darkest tone points from kDrClipStart by dynamic range, with the built-in
// bands: DrLevel 300, 500, 1000; TmsClip1 1, 3, 5, 7; TmsClip2 1, 2, 3, 4.5.
constexpr float kDrClipStart = 8.0F;
struct DrClipCase {
    uint32_t dr;
    std::array<float, 4> first4;
};
inline const DrClipCase kDrClipCases[] = {
    {0, {8, 8, 8, 8}},
    {200, {8, 8, 8, 8}},
    {299, {8, 8, 8, 8}},
    {300, {8, 8, 8, 8}},
    {400, {4.5F, 5.5F, 6.5F, 7.5F}},  // half-way from the start to TmsClip1
    {500, {1, 3, 5, 7}},
    {750, {1, 2.5F, 4, 5.75F}},
    {1000, {1, 2, 3, 4.5F}},
    {1200, {1, 2, 3, 4.5F}},
    {100000, {1, 2, 3, 4.5F}},
};

// Over-exposure gain: threshold 0.1, step 0.25, target 2. A quarter of the frame over-exposed is
// 2.5 thresholds, a target of two whole steps above the base 1; the gain moves one step per frame
// towards it, and back to the base once the frame is no longer over-exposed.
constexpr float kOeRatioThd = 0.1F;
constexpr float kOeGainStep = 0.25F;
constexpr float kOeGainTarget = 2.0F;
constexpr float kOeBrightRatio = 0.25F;
constexpr float kOeStepTarget = 1.5F;
struct OeGainFrame {
    bool overExposed;  // kOeBrightRatio, else none
    float oeGain;
};
inline const OeGainFrame kOeGainFrames[] = {
    {true, 1.25F}, {true, 1.5F}, {true, 1.5F}, {true, 1.5F}, {false, 1.25F}, {false, 1.0F}, {false, 1.0F},
};

}  // namespace KorvelTest

#endif
