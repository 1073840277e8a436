// Professional capture mode with manual exposure: the network does not run, the curves come from
// or go to the curve file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "EngineRig.h"
#include "LogCapture.h"
#include "NetRunFrame.h"
#include "PersistedFiles.h"
#include "hilog/log.h"

namespace {

using KorvelSpace::KorvelCalcCurves;
using KorvelTest::EngineRig;
using KorvelTest::FlatCurves;
using KorvelTest::NetRunFrame;
using KorvelTest::PersistedFiles;
using ::testing::_;

// Drives one engine through numbered frames in capture mode 2, with MShutter choosing manual or
// automatic exposure for each frame. The tests watch three things together: the returned output
// codes, the engine's held curves and first-frame flag, and the curve file, which they write,
// delete or block between frames. Frame order matters, because each call depends on what earlier
// frames restored, ran or stored.
class ProfessionalMode : public ::testing::Test {
protected:
    ProfessionalMode() : korvel(rig.MakeEngine({4}, 0, 2)) { frame.ae.captureMode = 2; }

    KorvelResult RunFrame(uint32_t frameNum, bool manual) {
        frame.ae.frameNum = frameNum;
        frame.ae.MShutter = manual ? 1 : 0;
        // Zeroed before each call, so a code left at 0 shows that this frame wrote nothing.
        output = {};
        return korvel->Process(frame.Yuv(), frame.Input(), &output);
    }

    static void WriteCurveFile(const KorvelCalcCurves& curves) {
        KorvelSpace::CurveStore writer;
        ASSERT_EQ(writer.StroeCurves(curves.tms, curves.csp, curves.csn), 0u);
    }

    static KorvelCalcCurves ReadCurveFile() {
        KorvelSpace::CurveStore reader;
        KorvelCalcCurves curves;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(reader.RecoverCurves(curves.tms, curves.csp, curves.csn), 0u);
        return curves;
    }

    PersistedFiles files;
    // Must stay declared before korvel, whose initialiser calls rig.MakeEngine.
    EngineRig rig;
    std::unique_ptr<KorvelSpace::Korvel> korvel;
    NetRunFrame frame;
    KorvelOutput output = {};
};

TEST_F(ProfessionalMode, FirstFrameRestoresTheStoredCurvesAndNeverRunsTheNetwork) {
    WriteCurveFile(FlatCurves(2.0F, 1.0F, 0.5F));
    EXPECT_CALL(*rig.nets[4], AiTmcProcess(_, _, _)).Times(0);
    // The count spans the whole test, so frame 1 below must not ask for the buffer again.
    EXPECT_CALL(*rig.nets[4], AiTmcGetRunbuffer(_, _, _, _)).Times(1);  // the input is still prepared
    ASSERT_EQ(RunFrame(0, true), 0u);
    // Tms codes count 4096 to 1.0, so 2.0 gives 8192; Csp and Csn count 256, so 0.5 gives 128.
    EXPECT_EQ(output.ltmCurves.Tms[0], 8192u);
    EXPECT_EQ(output.ltmCurves.Csp[0], 256u);
    EXPECT_EQ(output.ltmCurves.Csn[0], 128u);
    EXPECT_FALSE(korvel->Curves().IsFirstFrame());

    // Later manual frames keep those curves; nothing was run, so nothing is stored.
    std::remove(PersistedFiles::CurvePath().c_str());
    // With the file gone, a second restore would fail this frame and a store would recreate the
    // file.
    ASSERT_EQ(RunFrame(1, true), 0u);
    EXPECT_EQ(output.ltmCurves.Tms[64], 8192u);
    EXPECT_FALSE(PersistedFiles::Exists(PersistedFiles::CurvePath()));
}

struct UnusableFile {
    const char* name;
    // At most 400, the bytes held by the 100 floats the test writes from.
    size_t size;  // 0: no file
};

class ProfessionalUnusableFile : public ProfessionalMode,
                                 public ::testing::WithParamInterface<UnusableFile> {};

TEST_P(ProfessionalUnusableFile, EveryManualFrameFailsWithTheNeutralCurvesUntilExposureIsAutomatic) {
    if (GetParam().size != 0) {
        std::vector<float> values(100, 2.0F);
        PersistedFiles::Write(PersistedFiles::CurvePath(), values.data(), GetParam().size);
    }
    for (uint32_t frameNum = 0; frameNum < 3; ++frameNum) {
        KorvelTest::LogCapture log;
        EXPECT_EQ(RunFrame(frameNum, true), 1u);
        EXPECT_TRUE(log.Contains(LOG_ERROR, "[ltm+ ai] ERROR: RecoverCurves(), line:"));
        // The file holds 2.0 throughout, so even a partial restore from the short file would show
        // here.
        EXPECT_EQ(
            std::memcmp(&korvel->Curves().Current(), &KorvelSpace::g_defaultCurves, sizeof(KorvelCalcCurves)),
            0);
        EXPECT_TRUE(korvel->Curves().IsFirstFrame());
        EXPECT_EQ(output.ltmCurves.Tms[0], 0u);  // not written
    }
    rig.nets[4]->runCurves = FlatCurves(1.0F, 1.0F, 1.0F);
    // Frame 3 falls between the usual runs at 0 and 4, but the first-frame flag is still set, so
    // the network runs at once.
    ASSERT_EQ(RunFrame(3, false), 0u);
    EXPECT_EQ(rig.nets[4]->runCount, 1);
    EXPECT_EQ(output.ltmCurves.Tms[0], 4096u);
}

// A complete file is 396 bytes, or 99 floats: 260 stops after 65 of them and 400 has one too many.
INSTANTIATE_TEST_SUITE_P(Files, ProfessionalUnusableFile,
                         ::testing::Values(UnusableFile{"Missing", 0}, UnusableFile{"Torn", 260},
                                           UnusableFile{"Long", 400}),
                         [](const ::testing::TestParamInfo<UnusableFile>& param) {
                             // Becomes part of the test name, so it must be unique and use only
                             // letters, digits and underscores.
                             return param.param.name;
                         });

TEST_F(ProfessionalMode, SwitchToManualStoresTheLastRunOnce) {
    rig.nets[4]->runCurves = FlatCurves(3.0F, 2.0F, 1.0F);
    // Ends on frame 4 so that the second run is the one waiting to be stored.
    for (uint32_t frameNum = 0; frameNum <= 4; ++frameNum) {
        ASSERT_EQ(RunFrame(frameNum, false), 0u);
    }
    EXPECT_TRUE(korvel->ManualCurves().HasCurvesToStore());
    rig.nets[4]->runCurves = FlatCurves(0.5F, 0.5F, 0.5F);  // never run while manual

    ASSERT_EQ(RunFrame(5, true), 0u);
    EXPECT_FALSE(korvel->ManualCurves().HasCurvesToStore());
    KorvelCalcCurves stored = ReadCurveFile();
    EXPECT_EQ(stored.tms[0], 3.0F);
    EXPECT_EQ(stored.csp[16], 2.0F);
    EXPECT_EQ(stored.csn[16], 1.0F);

    std::remove(PersistedFiles::CurvePath().c_str());
    // Includes frame 8, where the four-frame rhythm would bring another run; its 0.5 curves would
    // give 2048 instead of 12288.
    for (uint32_t frameNum = 6; frameNum <= 9; ++frameNum) {
        ASSERT_EQ(RunFrame(frameNum, true), 0u);
        EXPECT_EQ(output.ltmCurves.Tms[0], 12288u);  // 3.0 held
    }
    EXPECT_FALSE(PersistedFiles::Exists(PersistedFiles::CurvePath()));
    EXPECT_EQ(rig.nets[4]->runCount, 2);  // frames 0 and 4

    // Back to automatic: the next run re-arms the store.
    ASSERT_EQ(RunFrame(12, false), 0u);
    ASSERT_EQ(RunFrame(13, true), 0u);
    EXPECT_EQ(ReadCurveFile().tms[0], 0.5F);
}

TEST_F(ProfessionalMode, FailedStoreFailsTheFrameAndIsTriedAgain) {
    ASSERT_EQ(RunFrame(0, false), 0u);
    // A directory at the file's path makes the store fail. mkdir also fails if the path exists, so
    // this shows that automatic frame 0 stored nothing.
    ASSERT_EQ(mkdir(PersistedFiles::CurvePath().c_str(), 0755), 0);
    EXPECT_EQ(RunFrame(1, true), 1u);
    // The pending flag survives the failure, which is what lets frame 2 store without a new run.
    EXPECT_TRUE(korvel->ManualCurves().HasCurvesToStore());
    ASSERT_EQ(rmdir(PersistedFiles::CurvePath().c_str()), 0);
    EXPECT_EQ(RunFrame(2, true), 0u);
    EXPECT_FALSE(korvel->ManualCurves().HasCurvesToStore());
    EXPECT_EQ(PersistedFiles::Read(PersistedFiles::CurvePath()).size(), 396u);
}

}  // namespace
