/*
 * Turns a minute's process figures into a list of complaints, empty when nothing grew too much.
 * GrownFigures settles the memory allowance and sends the four figures through CheckOne, which
 * appends a text to the shared vector for a figure over its limit.
 */
#include "GrowthCheck.h"

#include <algorithm>

namespace KorvelSoak {
namespace {

void CheckOne(const char* name, uint64_t peak, uint64_t allowed, uint64_t value, const char* unit,
              uint64_t unitDivisor, std::vector<std::string>& grown) {
    const uint64_t limit = peak + allowed;
    // A value exactly at the limit passes. The test uses undivided units, so a memory overshoot
    // below 1 MiB can print equal numbers.
    if (value > limit) {
        grown.push_back(std::string(name) + " " + std::to_string(value / unitDivisor) + unit + " > " +
                        std::to_string(limit / unitDivisor) + unit);
    }
}

}  // namespace

GrowthAllowance DefaultAllowance(uint64_t cameraThreads) {
    return GrowthAllowance{16u * 1024u, 0.10, cameraThreads, cameraThreads, cameraThreads};
}

std::vector<std::string> GrownFigures(const ProcessFigures& warmUpPeak, const ProcessFigures& minute,
                                      const GrowthAllowance& allowance) {
    std::vector<std::string> grown;
    // The share takes over above a 160 MiB peak: with the defaults, 100 MiB gets 16 MiB and 400
    // MiB gets 40 MiB.
    const uint64_t residentAllowed = std::max(
        allowance.residentKiB,
        static_cast<uint64_t>(static_cast<double>(warmUpPeak.residentKiB) * allowance.residentShare));
    CheckOne("rss", warmUpPeak.residentKiB, residentAllowed, minute.residentKiB, " MiB", 1024, grown);
    CheckOne("fds", warmUpPeak.openFds, allowance.openFds, minute.openFds, "", 1, grown);
    CheckOne("threads", warmUpPeak.threads, allowance.threads, minute.threads, "", 1, grown);
    CheckOne("data files", warmUpPeak.dataFiles, allowance.dataFiles, minute.dataFiles, "", 1, grown);
    return grown;
}

}  // namespace KorvelSoak
