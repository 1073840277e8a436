// korvel-soak [--minutes N] [--warm-up M] [--minute-seconds S] [--plant-leak]
//                                                          the soak (default 30 minutes of 60 s)
// korvel-soak --load [--step-seconds S] [--steady]            the load figure
//
// The soak runs a main, a front and a professional camera on three threads and prints, once a
// minute, the frames and cycles done and the highest resident memory, open descriptors, threads
// and data-folder files of the minute's once-a-second samples. It exits 1 when a later minute
// exceeds the warm-up's figures by more than the allowance (GrowthCheck.h) or a frame failed.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GrowthCheck.h"
#include "LoadFigure.h"
#include "ProcessFigures.h"
#include "SoakCamera.h"
#include "hilog/host_log.h"

namespace {

using KorvelSoak::CameraCounters;
using KorvelSoak::CameraKind;
using KorvelSoak::ProcessFigures;

// The position in this table is also the camera's index, which selects its counters, its seed and
// its first frame size.
constexpr CameraKind kCameras[] = {{"main", 0, 0}, {"front", 4, 0}, {"professional", 0, 2}};
constexpr size_t kCameraCount = sizeof(kCameras) / sizeof(kCameras[0]);
constexpr int kLogError = 6;

struct Options {
    int minutes = 30;
    int warmUpMinutes = -1;  // -1: 2, or 1 for runs shorter than 5 minutes
    int minuteSeconds = 60;  // shorter only to try the program out
    bool plantLeak = false;
    bool load = false;
    KorvelSoak::LoadOptions loadOptions;
};

// The library's error lines, counted (some are expected: the first professional handle finds no
// curve file) and the first few shown.
struct ErrorLog {
    std::atomic<uint64_t> lines{0};
    std::mutex mutex;
};

// Log sink, which may be entered from several camera threads at once: the count is atomic and the
// mutex covers the printing. fetch_add returns the count before the addition, so the first five
// messages are shown and later ones are just counted.
void CountError(void* context, int level, const char* tag, const char* message) {
    auto* log = static_cast<ErrorLog*>(context);
    if (log->lines.fetch_add(1) < 5) {
        std::lock_guard<std::mutex> lock(log->mutex);
        std::fprintf(stderr, "library error: %s", message);
    }
}

// Returns false for an unknown option, for a last option that lacks its value and for values out
// of range. Text that atoi cannot read becomes 0, which the closing checks reject.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--minutes" && hasValue) {
            options.minutes = std::atoi(argv[++i]);
        } else if (arg == "--warm-up" && hasValue) {
            options.warmUpMinutes = std::atoi(argv[++i]);
        } else if (arg == "--minute-seconds" && hasValue) {
            options.minuteSeconds = std::atoi(argv[++i]);
        } else if (arg == "--plant-leak") {
            options.plantLeak = true;
        } else if (arg == "--load") {
            options.load = true;
        } else if (arg == "--step-seconds" && hasValue) {
            options.loadOptions.secondsPerStep = std::atof(argv[++i]);
        } else if (arg == "--steady") {
            options.loadOptions.runEveryFrame = false;
        } else {
            return false;
        }
    }
    // A negative value given on the command line is treated like the default. A run of 30 minutes
    // gets 2 warm-up minutes and a run of 4 gets 1.
    if (options.warmUpMinutes < 0) {
        options.warmUpMinutes = options.minutes < 5 ? 1 : 2;
    }
    // At least one minute has to follow the warm-up, or nothing would be judged; the shortest run
    // is therefore 2 minutes with 1 of warm-up.
    return options.minutes > options.warmUpMinutes && options.warmUpMinutes >= 1 &&
           options.minuteSeconds >= 1 && options.loadOptions.secondsPerStep > 0.0;
}

// Adds up one counter, chosen by member pointer, over the cameras. While their threads run they go
// on counting, so the total is a passing value until they are joined.
uint64_t Sum(const std::vector<CameraCounters>& counters, std::atomic<uint64_t> CameraCounters::*field) {
    uint64_t total = 0;
    for (const CameraCounters& c : counters) {
        total += (c.*field).load();
    }
    return total;
}

// Runs the cameras on their own threads while this thread samples, judges and prints. Returns 1 if
// a minute after the warm-up grew or anything failed, otherwise 0.
int Soak(const Options& options) {
    const std::string dataFolder = std::string(KORVEL_SOAK_DEVICE_ROOT) + "/data/vendor/camera";
    std::printf("soak: %d minutes (warm-up %d), cameras main, front, professional%s; data folder %s\n",
                options.minutes, options.warmUpMinutes, options.plantLeak ? ", leak planted" : "",
                dataFolder.c_str());
    std::printf("%6s %10s %7s %7s %9s %5s %8s %6s  %s\n", "minute", "frames", "cycles", "failed", "rss MiB",
                "fds", "threads", "files", "verdict");
    std::fflush(stdout);
    std::atomic<bool> stop{false};
    // Created at its final size, because the atomics inside can be neither copied nor moved and
    // the threads hold references to the elements.
    std::vector<CameraCounters> counters(kCameraCount);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < kCameraCount; ++i) {
        // The index is captured by value, since the loop changes it while the thread starts. The
        // camera is built inside the thread, so painting its frames happens there too.
        threads.emplace_back([&, i] {
            KorvelSoak::SoakCamera camera(kCameras[i], static_cast<uint32_t>(i), options.plantLeak,
                                          dataFolder);
            camera.Run(stop, counters[i]);
        });
    }
    // Three cameras allow three more descriptors, threads and files than the warm-up peak.
    const KorvelSoak::GrowthAllowance allowance = KorvelSoak::DefaultAllowance(kCameraCount);
    ProcessFigures warmUpPeak;
    std::vector<std::string> verdicts;
    const auto start = std::chrono::steady_clock::now();
    for (int minute = 1; minute <= options.minutes; ++minute) {
        ProcessFigures minutePeak;
        for (int second = 1; second <= options.minuteSeconds; ++second) {
            // Each wake-up is computed from the common start, so the time spent sampling does not
            // add up over the run. With 60-second minutes, second 1 of minute 2 is due 61 seconds
            // after the start.
            std::this_thread::sleep_until(
                start + std::chrono::seconds(options.minuteSeconds * (minute - 1) + second));
            minutePeak = KorvelSoak::MaxOf(minutePeak, KorvelSoak::SampleFigures(dataFolder));
        }
        std::string verdict = "warm-up";
        // The baseline rises during the warm-up only and is fixed afterwards. Slow growth
        // therefore adds up against it instead of being absorbed minute by minute.
        if (minute <= options.warmUpMinutes) {
            warmUpPeak = KorvelSoak::MaxOf(warmUpPeak, minutePeak);
        } else {
            const std::vector<std::string> grown =
                KorvelSoak::GrownFigures(warmUpPeak, minutePeak, allowance);
            verdict = "flat";
            if (!grown.empty()) {
                verdict = "GREW:";
                for (const std::string& g : grown) {
                    verdict += " " + g;
                }
                // One entry per minute, however many figures grew, so the vector's size is the
                // number of minutes reported at the end.
                verdicts.push_back("minute " + std::to_string(minute) + " " + verdict);
            }
        }
        std::printf("%6d %10llu %7llu %7llu %9.1f %5llu %8llu %6llu  %s\n", minute,
                    static_cast<unsigned long long>(Sum(counters, &CameraCounters::frames)),
                    static_cast<unsigned long long>(Sum(counters, &CameraCounters::cycles)),
                    static_cast<unsigned long long>(Sum(counters, &CameraCounters::failedFrames) +
                                                    Sum(counters, &CameraCounters::failedCycles)),
                    static_cast<double>(minutePeak.residentKiB) / 1024.0,
                    static_cast<unsigned long long>(minutePeak.openFds),
                    static_cast<unsigned long long>(minutePeak.threads),
                    static_cast<unsigned long long>(minutePeak.dataFiles), verdict.c_str());
        std::fflush(stdout);
    }
    // The cameras test this flag before each frame, so they finish the frame in hand, destroy
    // their handles and return.
    stop.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Summed again after the join, because a frame or a destruction may have failed since the last
    // row was printed.
    const uint64_t failed =
        Sum(counters, &CameraCounters::failedFrames) + Sum(counters, &CameraCounters::failedCycles);
    // Sampled once the cameras' threads have ended and their handles were given back. The result
    // is information only and does not change the exit status.
    std::printf("after the run: %s\n",
                KorvelSoak::GrownFigures(warmUpPeak, KorvelSoak::SampleFigures(dataFolder), allowance).empty()
                    ? "figures within the allowance"
                    : "figures above the allowance");
    if (!verdicts.empty() || failed > 0) {
        std::printf("soak FAILED: %zu minute(s) grew, %llu failed frame(s) or cycle(s)\n", verdicts.size(),
                    static_cast<unsigned long long>(failed));
        for (const std::string& v : verdicts) {
            std::printf("  %s\n", v.c_str());
        }
        return 1;
    }
    std::printf("soak passed: flat after the warm-up, no failed frame\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: korvel-soak [--minutes N] [--warm-up M] [--minute-seconds S] [--plant-leak]\n"
                     "       korvel-soak --load [--step-seconds S] [--steady]\n"
                     "(N > M >= 1)\n");
        return 2;
    }
    ErrorLog errors;
    // CountError does not look at the level it is given, so it relies on this minimum to count
    // error lines alone.
    HostLogSetMinLevel(kLogError);
    HostLogSetSink(CountError, &errors);
    int status = 0;
    if (options.load) {
        // A load figure of 0 is still a valid measurement and exits with 0; only the negative
        // result becomes status 1.
        status = KorvelSoak::MeasureLoad(options.loadOptions) < 0 ? 1 : 0;
    } else {
        status = Soak(options);
    }
    // The sink holds a pointer to the local error log, so it is taken off before that object goes
    // out of scope.
    HostLogSetSink(nullptr, nullptr);
    std::printf("library error lines: %llu\n", static_cast<unsigned long long>(errors.lines.load()));
    return status;
}
