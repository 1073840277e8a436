// Throughput of korvel-sim as an engineer runs it: frames per second on a 1080p clip with and
// without the tone video, and inputs per second of a batch with one job and with one per core.
// The program is started as a process per run (as from a shell), on clips made here once. The
// machine's core count is printed in the context and as a counter, since figures scale with it.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kClipFrames = 240;
constexpr int kBatchInputs = 12;
constexpr int kBatchFrames = 60;

fs::path WorkDir() {
    static const fs::path dir = fs::path(KORVEL_SIM_BENCH_TMP) / ("run_" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// A moving scene with texture, highlights and shadows, as MJPG (decoded on every Debian build).
bool WriteClip(const fs::path& path, int width, int height, int frames) {
    cv::VideoWriter writer(path.string(), cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'),
                           30.0, cv::Size(width, height), true);
    if (!writer.isOpened()) {
        return false;
    }
    cv::Mat base(height, width, CV_8UC3);
    cv::randu(base, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(base, base, cv::Size(0, 0), width / 60.0);
    cv::normalize(base, base, 10, 240, cv::NORM_MINMAX);
    for (int i = 0; i < frames; ++i) {
        cv::Mat frame = base.clone();
        cv::circle(frame, {(i * 13) % width, height / 2}, height / 6, cv::Scalar(250, 250, 250), cv::FILLED);
        cv::rectangle(frame, {width / 3, height / 5}, {width / 3 + width / 10, height * 4 / 5},
                      cv::Scalar(8, 10, 12), cv::FILLED);
        writer.write(frame);
    }
    return true;
}

bool RunSim(const std::string& arguments) {
    const std::string command = std::string("'") + KORVEL_SIM_EXE + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const fs::path& Clip1080p() {
    static const fs::path clip = [] {
        const fs::path path = WorkDir() / "clip1080p.avi";
        WriteClip(path, 1920, 1080, kClipFrames);
        return path;
    }();
    return clip;
}

const fs::path& BatchFolder() {
    static const fs::path folder = [] {
        const fs::path dir = WorkDir() / "batch";
        fs::create_directories(dir);
        for (int i = 0; i < kBatchInputs; ++i) {
            WriteClip(dir / ("clip" + std::to_string(i) + ".avi"), 640, 360, kBatchFrames);
        }
        return dir;
    }();
    return folder;
}

// The cores this process may run on (taskset narrows them), which the runs it starts inherit.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) {
        return static_cast<int>(std::thread::hardware_concurrency());
    }
    return CPU_COUNT(&set);
}

void SetCores(benchmark::State& state) { state.counters["cores"] = UsableCores(); }

// state.range(0): 1 with the tone video (MJPG .avi), 0 without.
void Clip1080p(benchmark::State& state) {
    const bool toneVideo = state.range(0) != 0;
    const std::string arguments = "--input '" + Clip1080p().string() + "' --quiet --out '" +
                                  (WorkDir() / "clip-out").string() + "'" +
                                  (toneVideo ? " --tone-video avi" : "");
    for (auto _ : state) {
        if (!RunSim(arguments)) {
            state.SkipWithError("korvel-sim failed on the 1080p clip");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(kClipFrames, benchmark::Counter::kIsIterationInvariantRate);
    SetCores(state);
}
BENCHMARK(Clip1080p)->ArgName("tone_video")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime();

// state.range(0): --jobs (0: the default, one per core).
void Batch(benchmark::State& state) {
    const std::string jobs =
        state.range(0) == 0 ? std::string() : " --jobs " + std::to_string(state.range(0));
    const std::string arguments = "--batch '" + BatchFolder().string() + "' --quiet --out '" +
                                  (WorkDir() / "batch-out").string() + "'" + jobs;
    for (auto _ : state) {
        if (!RunSim(arguments)) {
            state.SkipWithError("korvel-sim failed on the batch");
            return;
        }
    }
    state.counters["inputs_per_s"] =
        benchmark::Counter(kBatchInputs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fps"] =
        benchmark::Counter(kBatchInputs * kBatchFrames, benchmark::Counter::kIsIterationInvariantRate);
    SetCores(state);
}
BENCHMARK(Batch)->ArgName("jobs")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::AddCustomContext("cores", std::to_string(UsableCores()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(WorkDir());
    return 0;
}
