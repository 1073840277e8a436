// The console report of a benchmark program that also keeps each benchmark's time (the median
// when there are repetitions), so that the program can print ratios side by side after the run.
#ifndef KORVEL_BENCH_MEDIAN_REPORTER_H
#define KORVEL_BENCH_MEDIAN_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The name and arguments ("BM_NetworkRun/network:1"), without repetitions or aggregate.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[name] = seconds;
            } else if (run.run_type == Run::RT_Iteration && medians_.count(name) == 0) {
                single_[name] = seconds;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

protected:
    // Seconds per iteration of the named benchmark, 0 when it did not run.
    double Find(const std::string& name) const {
        auto it = medians_.find(name);
        if (it != medians_.end()) {
            return it->second;
        }
        it = single_.find(name);
        return it == single_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;
};

// Runs the benchmarks the command line selects with Reporter, then prints its summary.
template <typename Reporter>
int RunWithSummary(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}

#endif
