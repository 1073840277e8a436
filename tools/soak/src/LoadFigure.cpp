/*
 * Searches for the largest number of concurrent handles that keep up with 30 frames a second.
 * MeasureLoad picks the counts to try and RunStep plays one count: it starts a thread per handle,
 * releases them together through StartLine, joins them and merges their HandleRun records into a
 * StepResult. RunHandle is the thread body, which creates a handle, warms it up, waits for the
 * common start and then times its frames. Holds decides which way the search moves next.
 */
#include "LoadFigure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "PackedFrame.h"

namespace KorvelSoak {
namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr double kFramePeriodMs = 1000.0 / 30.0;
constexpr uint32_t kUntimedFrames = 8;  // buffers are sized on the first frames

// Written by one handle's thread and read by RunStep after the join, so it needs no lock.
struct HandleRun {
    bool created = false;
    uint32_t frames = 0;
    uint32_t misses = 0;
    uint32_t failures = 0;
    std::vector<double> latenciesMs;
};

struct StepResult {
    int handles = 0;
    bool allCreated = true;
    uint32_t frames = 0;
    uint32_t misses = 0;
    uint32_t failures = 0;
    double maxLatencyMs = 0.0;
    double p99LatencyMs = 0.0;
};

// Every handle is made and past its untimed frames before the clock starts, so that creation
// time is not taken for a missed frame.
struct StartLine {
    std::atomic<int> ready{0};
    std::atomic<int64_t> startNs{0};  // steady-clock time of frame 0; 0 until all are ready

    // Checks the calling thread in, then polls each millisecond until RunStep publishes the start.
    // Every thread gets the same time point, so their frame schedules coincide.
    Clock::time_point WaitForStart() {
        ready.fetch_add(1);
        int64_t ns = 0;
        while ((ns = startNs.load()) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Clock::time_point(std::chrono::nanoseconds(ns));
    }
};

// Thread body for one handle. The input record points at the local face and exposure records,
// which therefore have to live until the last KorvelProcess call.
void RunHandle(const LoadOptions& options, StartLine& line, uint32_t frameCount, HandleRun& run) {
    PackedFrame frame(kWidth, kHeight);
    KorvelInitInfo init{};
    init.rawWidth = 4u * kWidth;
    init.rawHeight = 4u * kHeight;
    KorvelHandle handle = nullptr;
    run.created = KorvelCreate(&handle, &init) == 0;
    KorvelFaceInfo faces{};
    KorvelAeInfo ae{};
    ae.aeLV = 300;
    ae.luxIndex = 100.0F;
    std::unique_ptr<KorvelInputInfo> input(new KorvelInputInfo());
    input->faceInfo = &faces;
    input->aeInfo = &ae;
    input->gain = 1;
    input->shortExpo = 1;
    input->shortGain = 1;
    input->zoomRatio = 1.0F;
    KorvelOutput output{};
    auto process = [&](uint32_t k) {
        ae.frameNum = k;
        // Exposure alternates between 1 and 2 when every frame should run the network, and stays
        // at 1 for the settled case.
        input->expo = options.runEveryFrame ? 1u + k % 2u : 1u;
        return KorvelProcess(handle, frame.Yuv(), input.get(), &output) == 0;
    };
    for (uint32_t k = 0; run.created && k < kUntimedFrames; ++k) {
        (void)process(k);
    }
    // A thread whose creation failed checks in as well; otherwise RunStep would wait forever for
    // the ready count to reach the number of handles.
    const Clock::time_point start = line.WaitForStart();
    if (!run.created) {
        return;
    }
    // Reserved before the timed loop, so that growing the vector does not add to a measured
    // latency.
    run.latenciesMs.reserve(frameCount);
    for (uint32_t k = 0; k < frameCount; ++k) {
        const Clock::time_point due =
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double, std::milli>(kFramePeriodMs * static_cast<double>(k)));
        std::this_thread::sleep_until(due);
        const bool ok = process(kUntimedFrames + k);
        // Measured from the due time, not from the start of the call, so lateness carries over. If
        // each call takes 40 ms, frame 0 ends 40 ms after its due time and frame 1, due at 33.3
        // ms, ends at 80 ms with a latency of 46.7 ms.
        const double latency = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
        run.latenciesMs.push_back(latency);
        run.failures += ok ? 0 : 1;
        run.misses += latency > kFramePeriodMs ? 1 : 0;
        ++run.frames;
    }
    KorvelDestroy(&handle);
}

// Plays one handle count for the configured time. The runs vector has its full size before the
// first thread starts, because the threads keep references into it.
StepResult RunStep(const LoadOptions& options, int handles) {
    const uint32_t frameCount = static_cast<uint32_t>(options.secondsPerStep * 30.0);
    StartLine line;
    std::vector<HandleRun> runs(static_cast<size_t>(handles));
    std::vector<std::thread> threads;
    for (HandleRun& run : runs) {
        threads.emplace_back(RunHandle, std::cref(options), std::ref(line), frameCount, std::ref(run));
    }
    while (line.ready.load() < handles) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The start lies 50 ms ahead, so that threads polling every millisecond can see it before
    // frame 0 is due.
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
    line.startNs.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
    for (std::thread& thread : threads) {
        thread.join();
    }
    StepResult result;
    result.handles = handles;
    std::vector<double> all;
    for (const HandleRun& run : runs) {
        result.allCreated = result.allCreated && run.created;
        result.frames += run.frames;
        result.misses += run.misses;
        result.failures += run.failures;
        all.insert(all.end(), run.latenciesMs.begin(), run.latenciesMs.end());
    }
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        result.maxLatencyMs = all.back();
        // With 300 latencies the index is 297, the 298th smallest. The figure covers the frames of
        // all handles together, not the worst handle.
        result.p99LatencyMs = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    std::printf("%8d %8u %8u %8u %12.2f %12.2f%s\n", result.handles, result.frames, result.misses,
                result.failures, result.p99LatencyMs, result.maxLatencyMs,
                result.allCreated ? "" : "  (a handle could not be made)");
    std::fflush(stdout);
    return result;
}

bool Holds(const StepResult& step) { return step.allCreated && step.misses == 0 && step.failures == 0; }

}  // namespace

int MeasureLoad(const LoadOptions& options) {
    std::printf("load: 1080p main-camera handles at 30 fps, %.0f s per step, network run on %s\n",
                options.secondsPerStep, options.runEveryFrame ? "every frame" : "the settled period");
    std::printf("%8s %8s %8s %8s %12s %12s\n", "handles", "frames", "misses", "failed", "p99 ms", "max ms");
    // Doubling until a step misses, then halving the gap between the last that held and it.
    int held = 0;
    int missed = 0;
    // Tries 1, 2, 4 and so on up to maxHandles. A maximum that is not a power of two is not tried
    // itself: 50 ends the doubling at 32.
    for (int n = 1; n <= options.maxHandles; n *= 2) {
        const StepResult step = RunStep(options, n);
        // Gives up only when a handle failed and no handle ran a frame. If some handles did run,
        // the step counts as one that does not hold and the search narrows below it.
        if (!step.allCreated && step.frames == 0) {
            return -1;
        }
        if (!Holds(step)) {
            missed = n;
            break;
        }
        held = n;
    }
    // Keeps held as a count that passed, or 0, and missed as one that did not. From held 8 and
    // missed 16 it tries 12; if that misses it tries 10, and if 10 holds it tries 11. With missed
    // still 0 there is no gap to halve.
    while (missed > 0 && missed - held > 1) {
        const int n = (held + missed) / 2;
        if (Holds(RunStep(options, n))) {
            held = n;
        } else {
            missed = n;
        }
    }
    std::printf("load figure: %d handle(s) at 30 fps without a missed frame%s\n", held,
                missed == 0 ? " (the most tried)" : "");
    return held;
}

}  // namespace KorvelSoak
