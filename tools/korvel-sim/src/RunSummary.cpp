/*
 * Condenses the per-frame records into the text printed after a run. FormatSummary goes over the
 * records once to split the times by whether a network ran and to group failures by code, and
 * again to collect times by chosen network. TimeLine formats each list of times through
 * Percentile. Ordered maps put networks and result codes in ascending order.
 */
#include "RunSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace KorvelSim {
namespace {

std::string TimeLine(const char* label, const std::vector<double>& times) {
    char line[160];
    if (times.empty()) {
        std::snprintf(line, sizeof(line), "  %-13s none\n", label);
    } else {
        std::snprintf(line, sizeof(line), "  %-13s median %.3f ms, p95 %.3f ms (%zu frames)\n", label,
                      Percentile(times, 50.0), Percentile(times, 95.0), times.size());
    }
    return line;
}

}  // namespace

// Takes a copy because it sorts the values. The rank is rounded up and nothing is averaged: for 10
// values, 95 percent gives ceil(9.5) = 10, so index 9, and 50 percent gives index 4. The lower
// limit of 1 makes percent 0 return the smallest value instead of wrapping the index.
double Percentile(std::vector<double> values, double percent) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double rank = std::ceil(percent / 100.0 * static_cast<double>(values.size()));
    const size_t index = static_cast<size_t>(std::max(1.0, rank)) - 1;
    return values[std::min(index, values.size() - 1)];
}

std::string FormatSummary(const std::vector<FrameRecord>& records, const std::string& sourceText,
                          const std::string& outDir, const std::vector<std::string>& outputs) {
    std::map<int, size_t> runsPerNetwork;
    std::map<KorvelResult, std::vector<const FrameRecord*>> failures;
    std::vector<double> runTimes;
    std::vector<double> otherTimes;
    for (const FrameRecord& record : records) {
        if (record.result != 0) {
            failures[record.result].push_back(&record);
        }
        // networkRan alone picks the list, so failed frames are timed too and the two lists
        // together hold every record.
        if (record.networkRan) {
            ++runsPerNetwork[record.netIndex];
            runTimes.push_back(record.milliseconds);
        } else {
            otherTimes.push_back(record.milliseconds);
        }
    }
    std::string text = "korvel-sim: " + std::to_string(records.size()) + " frames from " + sourceText + "\n";
    text += "network runs:";
    if (runsPerNetwork.empty()) {
        text += " none";
    }
    size_t totalRuns = 0;
    for (const auto& [network, runs] : runsPerNetwork) {
        text += " net" + std::to_string(network) + " " + std::to_string(runs);
        totalRuns += runs;
    }
    text += " (" + std::to_string(totalRuns) + " of " + std::to_string(records.size()) + " frames)\n";
    text += "time per frame:\n";
    text += TimeLine("run frames", runTimes);
    text += TimeLine("other frames", otherTimes);
    std::map<int, std::vector<double>> timesPerNetwork;
    for (const FrameRecord& record : records) {
        // A frame can have a network index without having run the network; its time then counts
        // here as well as under the other frames.
        if (record.netIndex >= 0) {
            timesPerNetwork[record.netIndex].push_back(record.milliseconds);
        }
    }
    if (!timesPerNetwork.empty()) {
        text += "time per network (every frame that chose it):\n";
        for (const auto& [network, times] : timesPerNetwork) {
            text += TimeLine(("net" + std::to_string(network)).c_str(), times);
        }
    }
    if (failures.empty()) {
        text += "failures: none\n";
    } else {
        text += "failures:\n";
        for (const auto& [result, frames] : failures) {
            // A group comes into being only when a record is pushed into it, so front() has an
            // element.
            const FrameRecord& first = *frames.front();
            text += "  result " + std::to_string(result) + ": " + std::to_string(frames.size()) +
                    " frames, first " + std::to_string(first.frame) +
                    (first.error.empty() ? std::string() : " (" + first.error + ")") + "\n";
        }
    }
    text += "outputs in " + outDir + "/:";
    for (const std::string& name : outputs) {
        text += " " + name;
    }
    text += "\n";
    return text;
}

}  // namespace KorvelSim
