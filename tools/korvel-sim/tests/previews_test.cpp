// The previews' application of Tms, Csp and Csn: neutral curves keep the picture, the saturation
// curves act on their own sign of chroma, and a lifted colour is brought into range with its hue.
#include "Previews.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace KorvelSim {
namespace {

constexpr int kSize = 16;

// A picture of one colour given as luma and chroma offsets.
ScaledYuv Flat(float y, float cb, float cr) {
    return ScaledYuv{cv::Mat(kSize, kSize, CV_32F, cv::Scalar(y)),
                     cv::Mat(kSize, kSize, CV_32F, cv::Scalar(cb)),
                     cv::Mat(kSize, kSize, CV_32F, cv::Scalar(cr))};
}

KorvelLtmCurves Curves(uint32_t tms, uint32_t csp, uint32_t csn) {
    KorvelLtmCurves curves{};
    std::fill(std::begin(curves.Tms), std::end(curves.Tms), tms);
    std::fill(std::begin(curves.Csp), std::end(curves.Csp), csp);
    std::fill(std::begin(curves.Csn), std::end(curves.Csn), csn);
    return curves;
}

cv::Vec3d Centre(const cv::Mat& bgr) {
    const cv::Vec3b pixel = bgr.at<cv::Vec3b>(kSize / 2, kSize / 2);
    return cv::Vec3d(pixel[0], pixel[1], pixel[2]);
}

double Hue(const cv::Vec3d& bgr) {
    cv::Mat pixel(1, 1, CV_32FC3, cv::Scalar(bgr[0] / 255.0, bgr[1] / 255.0, bgr[2] / 255.0));
    cv::Mat hsv;
    cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
    return hsv.at<cv::Vec3f>(0, 0)[0];
}

TEST(PreviewCurves, NeutralCurvesKeepThePicture) {
    // Gain 1 (4096) and saturation 1.5 (384) leave every colour as it is.
    for (const cv::Vec3f& yuv :
         {cv::Vec3f(0.5f, 0.1f, -0.1f), cv::Vec3f(0.2f, -0.05f, 0.12f), cv::Vec3f(0.8f, 0, 0)}) {
        const ScaledYuv flat = Flat(yuv[0], yuv[1], yuv[2]);
        const cv::Vec3d before = Centre(YuvToBgr(flat));
        const cv::Vec3d after = Centre(ApplyCurves(flat, Curves(4096, 384, 384)));
        EXPECT_LE(cv::norm(after - before, cv::NORM_INF), 1.0) << yuv;
    }
}

TEST(PreviewCurves, CspActsOnPositiveAndCsnOnNegativeChroma) {
    const KorvelLtmCurves moreOnNegative = Curves(4096, 384, 576);  // Csn 2.25: half as much again
    const ScaledYuv blue = Flat(0.4f, 0.1f, 0.0f);                  // Cb > 0: Csp
    const ScaledYuv yellow = Flat(0.6f, -0.1f, 0.0f);               // Cb < 0: Csn
    EXPECT_LE(cv::norm(Centre(ApplyCurves(blue, moreOnNegative)) - Centre(YuvToBgr(blue)), cv::NORM_INF),
              1.0);
    const cv::Vec3d before = Centre(YuvToBgr(yellow));
    const cv::Vec3d after = Centre(ApplyCurves(yellow, moreOnNegative));
    // B - G spread grows by half (1.772 Cb + 0.344 Cb): from about -54 to about -81 codes.
    EXPECT_NEAR((after[0] - after[1]) / (before[0] - before[1]), 1.5, 0.05) << before << after;
}

TEST(PreviewCurves, ALiftedColourFitsWithItsHueKept) {
    // A strong orange lifted by a gain of 2 would clip red and turn yellow if clipped per channel.
    const ScaledYuv orange = Flat(0.45f, -0.15f, 0.25f);
    const cv::Vec3d before = Centre(YuvToBgr(orange));
    const cv::Vec3d after = Centre(ApplyCurves(orange, Curves(8192, 384, 384)));
    EXPECT_NEAR(Hue(after), Hue(before), 2.0) << before << after;
    EXPECT_GT(after[0] + after[1] + after[2], before[0] + before[1] + before[2]);
}

TEST(PreviewCurves, AVeryWidePictureKeepsAtLeastOneRow) {
    EXPECT_EQ(PreviewSize(4000, 2, 960), cv::Size(960, 1));
    EXPECT_EQ(PreviewSize(1920, 1080, 640), cv::Size(640, 360));
    EXPECT_EQ(PreviewSize(320, 180, 640), cv::Size(320, 180));
}

}  // namespace
}  // namespace KorvelSim
